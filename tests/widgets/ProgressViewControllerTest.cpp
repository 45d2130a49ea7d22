/*
 * Drives a ProgressViewController presented over a plain screen in a shown window. It checks the
 * background under both transparency settings, the animated bar and the fractions it prints, that
 * Escape leaves the screen up, that progress reported after the screen is gone prints nothing, and
 * that the button action raises the model counter and posts one notification. init builds a fresh
 * window and root screen before each test. cleanup destroys them, resets the global accessibility
 * flag and flushes deferred deletions. present gives the progress tree to a new controller and
 * presents it without animation, and the root screen takes ownership.
 */
#include "widgets/ProgressViewController.h"
#include "shared/TkProgress.h"
#include "support/StdoutCapture.h"
#include "uikit/Accessibility.h"
#include "uikit/ViewStyle.h"
#include "uikit/VisualEffectView.h"
#include "uikit/Window.h"
#include "widgets/ProgressView.h"

#include <algorithm>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

using namespace signet;
using signet::testing::StdoutCapture;

class ProgressViewControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void background_data();
    void background();
    void barAnimatesToEachFractionAndPrintsIt();
    void escapeDoesNotDismiss();
    void reportAfterTheScreenWentAway();
    void buttonActionCountsAndTells();

private:
    // Presents a progress screen for root over a plain screen in a shown window.
    ProgressViewController* present(const TkProgress::Ptr& root);

    std::unique_ptr<Window> window;
    // Non-owning; points at the root screen that window owns, so it is valid only between init and
    // cleanup.
    ViewController* under = nullptr;
};

void ProgressViewControllerTest::init() {
    window = std::make_unique<Window>();
    window->resize(400, 600);
    auto screen = std::make_unique<ViewController>();
    // Take the raw pointer before the move, because screen is empty afterwards.
    under = screen.get();
    window->setRootViewController(std::move(screen));
    // Shown, so that later grabs render and key clicks have a window to reach.
    window->makeKeyAndVisible();
}

void ProgressViewControllerTest::cleanup() {
    window.reset();
    // The flag is global, so a row that turned it on must not carry over into later tests.
    Accessibility::setReduceTransparencyEnabled(false);
    // Runs pending deleteLater deletions so that nothing scheduled in this test outlives it into
    // the next init.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ProgressViewController* ProgressViewControllerTest::present(const TkProgress::Ptr& root) {
    auto progress = std::make_unique<ProgressViewController>();
    // Set before presenting so the tree is already in place when the screen is shown.
    progress->rootProgress = root;
    ProgressViewController* shown = progress.get();
    // false presents without animation, and under takes ownership of the controller.
    under->present(std::move(progress), false);
    // Lets queued layout and paint events run so the view is in place before the caller inspects
    // it.
    QCoreApplication::processEvents();
    return shown;
}

void ProgressViewControllerTest::background_data() {
    QTest::addColumn<bool>("reduceTransparency");
    QTest::newRow("blurred") << false;
    QTest::newRow("reduce transparency") << true;
}

void ProgressViewControllerTest::background() {
    QFETCH(bool, reduceTransparency);
    Accessibility::setReduceTransparencyEnabled(reduceTransparency);
    // Red under the progress screen lets the blurred row detect that the screen below shows
    // through.
    setBackgroundColor(*under->view(), Qt::red);
    ProgressViewController* screen = present(TkProgress::create(10));
    ProgressView* view = screen->mainView();
    QVERIFY(view);
    // What the window shows above the bar: black, or the red screen under it, blurred and washed.
    const QColor shown = window->grab().toImage().pixelColor(window->width() / 2, 100);
    QCOMPARE(screen->title(), QStringLiteral("Progress"));
    // Presenting alone leaves acounter at 1; buttonActionCountsAndTells counts on this starting
    // value.
    QCOMPARE(screen->viewModel()->model.acounter, 1);
    QCOMPARE(screen->viewModel()->model.aTextString, QStringLiteral("Progress"));
    QVERIFY(view->progressView());
    if (reduceTransparency) {
        QVERIFY(!view->blurView());
        QVERIFY(view->autoFillBackground());
        QCOMPARE(view->palette().color(QPalette::Window), QColor(Qt::black));
        QCOMPARE(shown, QColor(Qt::black));
    } else {
        // Blur and washing soften the red, so the check is loose: red above 200, green and blue
        // below 120.
        QVERIFY2(shown.red() > 200 && shown.green() < 120 && shown.blue() < 120, qPrintable(shown.name()));
        QVERIFY(view->blurView());
        QVERIFY(!view->autoFillBackground());
        // Below every other view, and as large as the screen.
        QCOMPARE(view->children().indexOf(view->blurView()), 0);
        // Resizing checks that the blur view follows its parent's rect, not just the size it had
        // when presented.
        window->resize(420, 640);
        QCoreApplication::processEvents();
        QCOMPARE(view->blurView()->geometry(), view->rect());
    }
}

void ProgressViewControllerTest::barAnimatesToEachFractionAndPrintsIt() {
    // Two units, so completing one unit is the half point.
    const TkProgress::Ptr root = TkProgress::create(2);
    ProgressViewController* screen = present(root);
    QProgressBar* bar = screen->mainView()->progressView();
    std::vector<int> shown;
    // Records every value the bar passes through; using bar as the context object ties the
    // connection to the bar's lifetime.
    connect(bar, &QProgressBar::valueChanged, bar, [&](int value) { shown.push_back(value); });
    // Half of whatever maximum the view chose; a maximum of 1000 gives 500.
    const int half = bar->maximum() / 2;
    // True if any recorded value lies strictly between the bounds, which shows the bar stepped
    // through intermediate values instead of jumping.
    const auto passedBetween = [&](int low, int high) {
        return std::any_of(shown.begin(), shown.end(), [=](int v) { return v > low && v < high; });
    };
    // Capture starts before the first report so that both printed fractions are caught.
    StdoutCapture printed;
    root->setCompletedUnitCount(1);
    // QTRY_ polls while processing events, until the animation finishes or the wait times out.
    QTRY_COMPARE(bar->value(), half);
    QVERIFY2(passedBetween(0, half), "the bar jumped to half");
    // Cleared so the second check sees only values from the second animation.
    shown.clear();
    root->setCompletedUnitCount(2);
    QTRY_COMPARE(bar->value(), bar->maximum());
    QVERIFY2(passedBetween(half, bar->maximum()), "the bar jumped to full");
    // Printing can lag behind the bar, so this waits for the last fraction.
    QTRY_VERIFY(printed.contains("1.0"));
    // Each completion prints its fraction on its own line, in order.
    QVERIFY(printed.text().startsWith("0.5\n1.0\n"));
}

void ProgressViewControllerTest::escapeDoesNotDismiss() {
    ProgressViewController* screen = present(TkProgress::create(1));
    // Modal in presentation is the property expected to stop Escape from dismissing the screen.
    QVERIFY(screen->isModalInPresentation());
    QTest::keyClick(screen->view(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(under->presentedViewController(), screen);
}

void ProgressViewControllerTest::reportAfterTheScreenWentAway() {
    const TkProgress::Ptr root = TkProgress::create(4);
    // QPointer clears itself when the controller is destroyed, which lets the test wait for the
    // deletion.
    QPointer<ProgressViewController> screen = present(root);
    under->dismiss(false);
    // The deletion can come after dismiss returns, so the check polls.
    QTRY_VERIFY(screen.isNull());
    StdoutCapture printed;
    root->setCompletedUnitCount(2);
    root->setCompletedUnitCount(4);
    QCoreApplication::processEvents();
    // Reports made to the tree after the screen is gone must print nothing at all.
    QCOMPARE(printed.text(), QByteArray());
}

void ProgressViewControllerTest::buttonActionCountsAndTells() {
    ProgressViewController* screen = present(TkProgress::create(1));
    int told = 0;
    // The observation lives until the end of the test; the lambda changes told by reference.
    NotificationObservation watch = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(progressModelUpdatedNotification), [&](const Notification& note) {
            // The notification is posted with no object attached.
            QVERIFY(!note.object.has_value());
            ++told;
        });
    screen->buttonAction();
    // Up from the 1 set when the screen was presented.
    QCOMPARE(screen->viewModel()->model.acounter, 2);
    // One notification for each action.
    QCOMPARE(told, 1);
}

QTEST_MAIN(ProgressViewControllerTest)
#include "ProgressViewControllerTest.moc"
