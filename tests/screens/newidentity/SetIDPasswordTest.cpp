/*
 * Drives the new-identity password screen in a real window. Each test builds a Road, which pushes
 * the password screen through a NewIDCoordinator for a freshly made block, then types, clicks or
 * navigates and checks the view, its view model and the shared client storage. initTestCase routes
 * the keychain and user presence to in-memory and scripted services once for the whole run. Tests
 * that save an identity reset the insecure storage afterwards, so every later test starts with no
 * identities. Passwords of known strength drive the meter and the button rule, and inkSpan reads
 * painted pixels to find where a field's hint sits.
 */
#include "NewIdentityTestSupport.h"

#include "app/ShellServices.h"
#include "app/ZyRootViewController.h"
#include "keeping/Client.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "screens/identity/DidCreateNewIDViewController.h"
#include "screens/identity/NewIDCoordinator.h"
#include "screens/identity/SetIDPasswordView.h"
#include "screens/identity/SetIDPasswordViewController.h"
#include "screens/identity/SetIDPasswordViewModel.h"
#include "support/TestServices.h"
#include "uikit/AlertController.h"
#include "uikit/StackView.h"
#include "uikit/Window.h"
#include "widgets/Theme.h"

#include <algorithm>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QSignalBlocker>
#include <QTest>

using namespace signet;
using namespace signet::testing;

namespace {

// Passwords of each zxcvbn score.
const QString kScore0 = QStringLiteral("password");
const QString kScore1 = QStringLiteral("kitten42");
const QString kScore2 = QStringLiteral("purple-tuna");
const QString kScore3 = QStringLiteral("zebra quilt");
const QString kScore4 = QStringLiteral("correct horse battery staple");

// The road from its password screen on: a window, a navigation stack under the chooser's
// stand-in, a coordinator and the password screen for a block made with the fast clock.
struct Road {
    // With no blockCode the block is made from the fresh rescue code's own string, so it opens
    // with the code the coordinator is handed. Any other blockCode makes a block that the
    // coordinator's code cannot open.
    explicit Road(const QString& blockCode = QString()) {
        auto root = std::make_unique<ZyRootViewController>(std::make_unique<ViewController>());
        container = root.get();
        window.setRootViewController(std::move(root));
        window.resize(420, 720);
        window.makeKeyAndVisible();
        // The coordinator works on the navigation controller that the root container shows at this
        // moment.
        coordinator = std::make_shared<NewIDCoordinator>(container->current());
        const RescueCode code;
        std::optional<S4Type2Record> block =
            S4Type2Record::create(blockCode.isEmpty() ? code.string : blockCode, {}, fastStretchingClock());
        Q_ASSERT(block);
        coordinator->forward(*block, code);
        // Lets the push that forward starts land before the top controller is read.
        QCoreApplication::processEvents();
        // The static_cast assumes the coordinator's push left the password screen on top.
        screen = static_cast<SetIDPasswordViewController*>(container->current()->topViewController());
    }
    SetIDPasswordView& view() const { return *screen->mainView(); }
    SetIDPasswordModel& model() const { return screen->viewModel->model; }
    // Types each text after focusing its field, as a user would. The second round of events
    // delivers what the first round queued, so the meter and button are up to date before any
    // check.
    void type(const QString& first, const QString& second) const {
        for (auto [field, text] : {std::pair{view().passwordPromptTextField1(), first},
                                   std::pair{view().passwordPromptTextField2(), second}}) {
            field->setFocus();
            QTest::keyClicks(field, text);
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The data rows expect (score + 1) / 5. For example, score 2 expects 0.6, so the meter's value
    // must be 3/5 of kMeterSteps.
    double meter() const {
        return double(view().passwordStrengthMeter()->value()) / SetIDPasswordView::kMeterSteps;
    }
    double alpha() const {
        // The static_cast assumes the button's graphics effect is an opacity effect. ruleAndMeter
        // expects 1.0 when the button is enabled and 0.3 when it is not.
        return static_cast<QGraphicsOpacityEffect*>(view().setPasswordButton()->graphicsEffect())->opacity();
    }

    // Declared first, so it is constructed before, and destroyed after, the window, the
    // coordinator and the screen.
    FastStretching fast;
    Window window;
    // Not owned: the window owns the root controller through setRootViewController.
    ZyRootViewController* container = nullptr;
    std::shared_ptr<NewIDCoordinator> coordinator;
    SetIDPasswordViewController* screen = nullptr;
};

// The columns of a field's inside, away from its edge and focus ring, in which anything but its
// background is painted: the caret, a typed text or the hint.
struct InkSpan {
    // -1 marks that no ink was found, and width() then reports 0.
    int left = -1;
    int right = -1;
    [[nodiscard]] int width() const { return left < 0 ? 0 : right - left + 1; }
};
InkSpan inkSpan(QLineEdit& field) {
    // Converting to RGB32 gives every pixel the same channel layout for the comparison with the
    // base colour.
    const QImage image = field.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor base = field.palette().color(QPalette::Base);
    // Skipping 4 pixels on each side keeps the frame and focus ring out of the span.
    constexpr int kEdge = 4;
    InkSpan span;
    for (int y = kEdge; y < image.height() - kEdge; ++y)
        for (int x = kEdge; x < image.width() - kEdge; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int difference =
                std::max({std::abs(pixel.red() - base.red()), std::abs(pixel.green() - base.green()),
                          std::abs(pixel.blue() - base.blue())});
            // A pixel counts as ink when some channel differs from the base by 48 or more. Against
            // a white base, (200,200,200) differs by 55 and counts; (230,230,230) differs by 25
            // and is background.
            if (difference < 48)
                continue;
            // Rows are scanned top to bottom, so a later row can still reach further left; hence
            // the min after the first hit.
            span.left = span.left < 0 ? x : std::min(span.left, x);
            span.right = std::max(span.right, x);
        }
    return span;
}

} // namespace

class SetIDPasswordTest : public QObject {
    Q_OBJECT

    std::shared_ptr<InMemoryKeychain> keychain = std::make_shared<InMemoryKeychain>();

private Q_SLOTS:
    void initTestCase() {
        // Services are registered once, before any test swaps in its own keychain and presence.
        registerApplicationServices(Resolver::mainContainer());
        testing::useService<KeychainBackend>(keychain);
        testing::useService<UserPresence>(std::make_shared<ScriptedUserPresence>(false));
        // The storage checks in later tests rely on starting with no identities.
        QVERIFY(Client::shared().insecureStorage().identities().empty());
    }

    void ruleAndMeter_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<double>("meter");
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<bool>("enabled");

        // The meter reads (score + 1) / 5 and is empty before any typing. The button is enabled
        // only for a score-4 first password with an identical second one.
        QTest::newRow("on entry") << ""
                                  << "" << 0.0 << themeRedColor() << false;
        QTest::newRow("score 0") << kScore0 << kScore0 << 0.2 << themeRedColor() << false;
        QTest::newRow("score 1") << kScore1 << kScore1 << 0.4 << themeRedColor() << false;
        QTest::newRow("score 2") << kScore2 << kScore2 << 0.6 << themeOrangeColor() << false;
        QTest::newRow("score 3, equal") << kScore3 << kScore3 << 0.8 << themeYellowColor() << false;
        QTest::newRow("score 4, second empty") << kScore4 << "" << 1.0 << themeGreenColor() << false;
        QTest::newRow("score 4, different") << kScore4 << kScore4 + "!" << 1.0 << themeGreenColor() << false;
        QTest::newRow("score 4, equal") << kScore4 << kScore4 << 1.0 << themeGreenColor() << true;
        // A strong second password alone leaves the meter empty.
        QTest::newRow("only the first field is scored") << "" << kScore4 << 0.0 << themeRedColor() << false;
    }
    void ruleAndMeter() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(double, meter);
        QFETCH(QColor, tint);
        QFETCH(bool, enabled);

        // A fresh Road per row, so no typing is left over from an earlier row.
        Road road;
        road.type(first, second);
        QCOMPARE(road.meter(), meter);
        QCOMPARE(road.view().passwordStrengthMeter()->palette().color(QPalette::Highlight), tint);
        QCOMPARE(road.view().setPasswordButton()->isEnabled(), enabled);
        QCOMPARE(road.alpha(), enabled ? 1.0 : 0.3);
    }

    // The title is the same in every language, and the form is the prompt, the handle field, the
    // meter, the two password fields and the button, in that order, with no visible labels between
    // them: a screen reader gets each field's purpose from its name.
    void theTitleAndTheFormsSixViews() {
        Road road;
        QCOMPARE(road.screen->title(), QStringLiteral("SetIDPassword"));
        SetIDPasswordView& view = road.view();
        QList<QWidget*> arranged = view.wholePageStackView()->arrangedSubviews();
        // Eight arranged views: the two spacers that the next lines take off, and the six form
        // views.
        QCOMPARE(arranged.size(), 8);
        QCOMPARE(arranged.takeFirst()->objectName(), QStringLiteral("formTopSpacer"));
        QCOMPARE(arranged.takeLast()->objectName(), QStringLiteral("formBottomSpacer"));
        const QList<QWidget*> six = {view.passwordPromptLabel(),      view.usernamePromptTextField(),
                                     view.passwordStrengthMeter(),    view.passwordPromptTextField1(),
                                     view.passwordPromptTextField2(), view.setPasswordButton()};
        QCOMPARE(arranged, six);
        QCOMPARE(view.usernamePromptTextField()->accessibleName(), QStringLiteral("Handle (optional)"));
        QCOMPARE(view.passwordPromptTextField1()->accessibleName(), QStringLiteral("Password"));
        QCOMPARE(view.passwordPromptTextField2()->accessibleName(), QStringLiteral("Password again"));
    }

    // The handle field's hint stays where it was when the field takes the focus, and goes with the
    // first typed character.
    void theHandleHintStaysInSightUntilTyped() {
        Road road;
        // Waiting for exposure makes grab() paint real pixels instead of an unshown widget.
        QVERIFY(QTest::qWaitForWindowExposed(&road.window));
        QLineEdit* field = road.view().usernamePromptTextField();
        QCOMPARE(field->placeholderText(), QStringLiteral("A friendly 'handle' for your SQRL ID"));
        QVERIFY(!field->hasFocus());
        const InkSpan unfocused = inkSpan(*field);
        // More than half the hint's advance must be inked, which shows the hint is painted while
        // the field is unfocused.
        QVERIFY2(unfocused.width() > field->fontMetrics().horizontalAdvance(field->placeholderText()) / 2,
                 qPrintable(QString::number(unfocused.width())));

        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        const InkSpan focused = inkSpan(*field);
        // Each edge may move by at most one pixel when the focus arrives.
        QVERIFY2(std::abs(focused.left - unfocused.left) <= 1 &&
                     std::abs(focused.right - unfocused.right) <= 1,
                 qPrintable(QStringLiteral("%1..%2 focused, %3..%4 not")
                                .arg(focused.left)
                                .arg(focused.right)
                                .arg(unfocused.left)
                                .arg(unfocused.right)));

        QTest::keyClick(field, Qt::Key_X);
        QCOMPARE(field->text(), QStringLiteral("x"));
        // With one character typed, the span shrinks below a quarter of the hint's width: only the
        // caret and the "x" are left.
        QVERIFY2(inkSpan(*field).width() < unfocused.width() / 4,
                 qPrintable(QString::number(inkSpan(*field).width())));
    }

    // The first field has the focus; Tab goes to the second; Return in either sets the password
    // only under the rule.
    void returnSetsThePasswordUnderTheRule_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("sets");
        QTest::newRow("score 4, equal") << kScore4 << kScore4 << true;
        QTest::newRow("score 3, equal") << kScore3 << kScore3 << false;
        QTest::newRow("score 4, different") << kScore4 << kScore4 + "!" << false;
    }
    void returnSetsThePasswordUnderTheRule() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, sets);
        Road road;
        // Keyboard focus and key events need the window to be active.
        QVERIFY(QTest::qWaitForWindowActive(&road.window));
        QTRY_COMPARE(QApplication::focusWidget(), road.view().passwordPromptTextField1());
        QTest::keyClicks(QApplication::focusWidget(), first);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), road.view().passwordPromptTextField2());
        QTest::keyClicks(QApplication::focusWidget(), second);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // A controller is presented as soon as setting the password starts; nothing is presented
        // when the rule refuses.
        QCOMPARE(road.container->presentedViewController() != nullptr, sets);
        if (!sets)
            return;
        // Generating the identity takes time, hence the 30 s wait for the done screen.
        QTRY_VERIFY_WITH_TIMEOUT(
            dynamic_cast<DidCreateNewIDViewController*>(road.container->current()->topViewController()),
            30000);
        // Drops the saved identity so later tests start empty.
        Client::shared().setInsecureStorage(InsecureStorage::empty());
    }

    void theTapChecksTheFieldsAsTheyAre() {
        Road road;
        road.type(kScore4, kScore4);
        QVERIFY(road.view().setPasswordButton()->isEnabled());
        {
            // With signals blocked, the model keeps the earlier equal pair and the button stays
            // enabled. The click must read the fields themselves and refuse the mismatch.
            const QSignalBlocker blocker(road.view().passwordPromptTextField2());
            road.view().passwordPromptTextField2()->setText(kScore3);
        }
        road.view().setPasswordButton()->click();
        QVERIFY(!road.container->presentedViewController());
        QVERIFY(Client::shared().insecureStorage().identities().empty());
    }

    void leavingClearsTheFieldsAndTheModel() {
        Road road;
        road.type(kScore4, kScore4);
        // Pushing another controller makes the password screen disappear, which must clear both
        // fields and the model.
        road.container->current()->pushViewController(std::make_unique<ViewController>(), false);
        QVERIFY(road.view().passwordPromptTextField1()->text().isEmpty());
        QVERIFY(!road.model().password1.value_or(QString()).size());
        QVERIFY(!road.model().password2.value_or(QString()).size());
        road.container->current()->popViewController(false);
        QCoreApplication::processEvents();
        // Calling the action directly bypasses the disabled button; with the cleared model it
        // still presents nothing.
        road.screen->setPasswordbuttonAction();
        QVERIFY(!road.container->presentedViewController());
        QVERIFY(!road.view().setPasswordButton()->isEnabled());
    }

    void aFailedGenerationOrSaveStaysAndSaysWhy_data() {
        QTest::addColumn<bool>("wrongBlock");
        QTest::newRow("the code does not open the block") << true;
        QTest::newRow("the keychain refuses the write") << false;
    }
    void aFailedGenerationOrSaveStaysAndSaysWhy() {
        QFETCH(bool, wrongBlock);
        // Only the first row builds the block from a code other than the rescue code the
        // coordinator holds.
        Road road(wrongBlock ? QStringLiteral("000000000000000000000000") : QString());
        road.type(kScore4, kScore4);
        // Only the second row lets the block open and makes the keychain refuse the save.
        keychain->setFailing(!wrongBlock);
        road.view().setPasswordButton()->click();
        // The click presents a controller at once, while the work runs in the background.
        QVERIFY(road.container->presentedViewController());
        QTRY_VERIFY_WITH_TIMEOUT(road.model().error.has_value(), 30000);
        // The keychain is restored before events run, so the alert's own handling meets a working
        // keychain.
        keychain->setFailing(false);
        QCoreApplication::processEvents();
        auto* alert = dynamic_cast<AlertController*>(road.container->presentedViewController());
        QVERIFY(alert);
        QCOMPARE(alert->message(), road.model().error);
        // The password screen stays on top, and no identity is kept in the model.
        QCOMPARE(road.container->current()->topViewController(), road.screen);
        QVERIFY(!road.model().id);
        Client::shared().setInsecureStorage(InsecureStorage::empty());
    }

    void aGeneratedIdentityIsSavedAsTheDefaultAndTheDoneScreenFollows() {
        Road road;
        road.type(kScore4, kScore4);
        road.view().setPasswordButton()->click();
        QVERIFY(road.container->presentedViewController());
        QTRY_VERIFY_WITH_TIMEOUT(
            dynamic_cast<DidCreateNewIDViewController*>(road.container->current()->topViewController()),
            30000);
        // Once the done screen is up, nothing is presented over the container any more.
        QVERIFY(!road.container->presentedViewController());
        QVERIFY(road.model().id);
        QVERIFY(road.model().id->type1Record && road.model().id->type2Record);
        // The saved identity must be the default one, with the same uuid as the model's.
        const std::optional<S4Identity> stored = Client::shared().insecureStorage().defaultIdentity();
        QVERIFY(stored);
        QCOMPARE(stored->uuid, road.model().id->uuid);
        // Both passwords and the rescue code are wiped from the model after the save.
        QVERIFY(!road.model().password1 && !road.model().password2);
        QVERIFY(road.model().rescueCode.string.isEmpty());
    }

    void theCoordinatorDoesNotKeepTheRoadAlive() {
        Road road;
        QPointer<SetIDPasswordViewController> screen = road.screen;
        // Replacing the container's content frees the password screen. The QPointer turns null
        // once it is deleted, and the coordinator's navigation controller must go with it although
        // the test still holds the coordinator.
        road.container->transition(std::make_unique<ViewController>());
        QTRY_VERIFY(!screen);
        QVERIFY(!road.coordinator->navigationController());
    }
};

// QTEST_MAIN supplies the QApplication that the widgets, focus and key events need.
QTEST_MAIN(SetIDPasswordTest)
#include "SetIDPasswordTest.moc"
