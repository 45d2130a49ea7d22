/*
 * Drives a progress view through the global progress notification and checks its labels, ring and
 * tap behaviour. Reports go out through postProgressIndicator, and most checks wait with QTRY_ for
 * the labels to follow. The view turns each fraction into a share of totalTasks, adding the tasks
 * already finished to the current one. A helper builds a shown view so the ring layers exist.
 * Other slots cover notifications of another name, out-of-range values, foreground returns,
 * fitting the two labels in the ring, deletion while another thread posts, and the tappable state
 * with keyboard focus.
 */
#include "widgets/ZyProgressView.h"
#include "identity/ProgressIndicator.h"
#include "uikit/ApplicationNotifications.h"

#include <atomic>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <thread>

using namespace signet;

namespace {

// A nullopt fraction sends a text-only report; every subscribed view receives it.
void report(std::optional<float> fraction, std::optional<QString> text = std::nullopt) {
    postProgressIndicator(fraction, std::move(text));
}

// A shown view, so its ring exists.
std::unique_ptr<ZyProgressView> shownView(int totalTasks) {
    // A 300 × 300 frame, which gives the radius of 120 and centre (150, 150) checked later.
    auto view = std::make_unique<ZyProgressView>(QRect(0, 0, 300, 300));
    view->setTotalTasks(totalTasks);
    view->show();
    return view;
}

} // namespace

class ZyProgressViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsWithItsTexts();
    void twoTasksAddUp();
    void fractionsAreCutNotRounded();
    void textOnlyReportLeavesTheRing();
    void reportsOfAnotherKindAreIgnored();
    void noTasksShowsZero();
    void moreThanTheTasksGoesPastAHundred();
    void returningToTheForegroundKeepsOneSubscription();
    void boundsChangeRecentresTheRing();
    void textsFitAndDoNotOverlap_data();
    void textsFitAndDoNotOverlap();
    void viewGoesWhileAnotherThreadReports();
    void aTappableRingIsAControl();
};

void ZyProgressViewTest::startsWithItsTexts() {
    ZyProgressView view;
    QCOMPARE(view.percentageLabel()->text(), QStringLiteral("Start"));
    QCOMPARE(view.actionLabel()->text(), QStringLiteral("Long Running Task"));
    QCOMPARE(view.totalTasks(), 0);
    // No layers exist until the view is shown.
    QVERIFY(!view.hasLayers());
    // Before the first layout a report changes the texts and nothing else.
    view.setTotalTasks(1);
    report(0.5f);
    QTRY_COMPARE(view.percentageLabel()->text(), QStringLiteral("50%"));
    // Without layers there is nothing to pulse.
    QVERIFY(!view.isPulsing());
}

void ZyProgressViewTest::twoTasksAddUp() {
    auto view = shownView(2);
    QVERIFY(view->hasLayers());
    report(0.25f);
    QTRY_VERIFY(view->isPulsing());
    // A quarter of the first of two tasks: 0.25 / 2 = 12.5%, cut to 12%.
    QTRY_COMPARE(view->percentageLabel()->text(), QStringLiteral("12%"));
    report(1.0f);
    QTRY_COMPARE(view->percentageLabel()->text(), QStringLiteral("50%"));
    // A finished task resets lastval, so the next report counts from 0.
    QCOMPARE(view->lastval(), 0.0f);
    QVERIFY(view->isPulsing());
    // The second task counts from 0 again.
    report(0.5f);
    // One task done plus half of the next: 1.5 / 2 = 75%.
    QTRY_COMPARE(view->percentageLabel()->text(), QStringLiteral("75%"));
    report(1.0f);
    QTRY_COMPARE(view->percentageLabel()->text(), QStringLiteral("100%"));
    QTRY_VERIFY(!view->isPulsing());
    // At completion the stroke is full and the pulsing stops.
    QCOMPARE(view->ringStrokeEnd(), 1.0);
}

void ZyProgressViewTest::fractionsAreCutNotRounded() {
    auto view = shownView(1);
    report(0.999f);
    // 99.9% is cut to 99, not rounded up to 100.
    QTRY_COMPARE(view->percentageLabel()->text(), QStringLiteral("99%"));
    // A task that stops short lowers the sum when the next one starts near 0.
    report(0.1f);
    QTRY_COMPARE(view->percentageLabel()->text(), QStringLiteral("10%"));
    // progress() reads 0.1, not 0.999 + 0.1, so the unfinished fraction was dropped.
    QCOMPARE(view->progress(), 0.1f);
}

void ZyProgressViewTest::textOnlyReportLeavesTheRing() {
    auto view = shownView(1);
    report(0.5f);
    QTRY_COMPARE(view->percentageLabel()->text(), QStringLiteral("50%"));
    report(std::nullopt, QStringLiteral("Network Request"));
    // The stored text updates at once, while the label itself is awaited below.
    QCOMPARE(view->ActionLabelText(), QStringLiteral("Network Request"));
    // The status shows at once, with no fraction to follow it.
    QTRY_COMPARE(view->actionLabel()->text(), QStringLiteral("Network Request"));
    QCOMPARE(view->progress(), 0.5f);
    QCOMPARE(view->ringStrokeEnd(), 0.5);
    QCOMPARE(view->percentageLabel()->text(), QStringLiteral("50%"));
}

void ZyProgressViewTest::reportsOfAnotherKindAreIgnored() {
    auto view = shownView(1);
    // Posts under precentProgressIndicatorName, once bare and once with a float; processEvents
    // lets any delivery happen before the checks.
    NotificationCenter::defaultCenter().post(QLatin1String(precentProgressIndicatorName));
    NotificationCenter::defaultCenter().post(QLatin1String(precentProgressIndicatorName), 0.5f);
    QCoreApplication::processEvents();
    QCOMPARE(view->progress(), 0.0f);
    QCOMPARE(view->percentageLabel()->text(), QStringLiteral("Start"));
}

void ZyProgressViewTest::noTasksShowsZero() {
    auto view = shownView(0);
    report(0.5f);
    // With zero tasks there is no share to show, so the view reads 0% and draws no stroke.
    QTRY_COMPARE(view->percentageLabel()->text(), QStringLiteral("0%"));
    QCOMPARE(view->ringStrokeEnd(), 0.0);
    QVERIFY(!view->isPulsing());
}

void ZyProgressViewTest::moreThanTheTasksGoesPastAHundred() {
    auto view = shownView(1);
    report(1.0f);
    report(0.5f);
    // 1.0 + 0.5 of a single task is 150%; the percentage is not clamped at 100.
    QTRY_COMPARE(view->percentageLabel()->text(), QStringLiteral("150%"));
    QVERIFY(!view->isPulsing());
    // No undefined conversion for values far out of range.
    view->setProgress(std::numeric_limits<float>::max());
    // A float far above int range shows as the largest int.
    QTRY_COMPARE(view->percentageLabel()->text(), QString::number(std::numeric_limits<int>::max()) + u'%');
    view->setProgress(std::numeric_limits<float>::quiet_NaN());
    // NaN shows as 0%.
    QTRY_COMPARE(view->percentageLabel()->text(), QStringLiteral("0%"));
}

void ZyProgressViewTest::returningToTheForegroundKeepsOneSubscription() {
    auto view = shownView(4);
    for (int i = 0; i < 2; ++i)
        NotificationCenter::defaultCenter().post(applicationWillEnterForegroundNotification);
    report(0.5f);
    // Compared without waiting, so a report posted on the main thread must set progress() before
    // report returns.
    QCOMPARE(view->progress(), 0.5f);
    report(1.0f);
    QCOMPARE(view->progress(), 1.0f);
}

void ZyProgressViewTest::boundsChangeRecentresTheRing() {
    auto view = shownView(1);
    QCOMPARE(view->radius(), 120.0);
    QCOMPARE(view->centre(), QPointF(150, 150));
    view->resize(500, 200);
    // Both cases fit radius = 0.4 × the shorter side: 0.4 × 300 = 120 and 0.4 × 200 = 80.
    QCOMPARE(view->radius(), 80.0);
    QCOMPARE(view->centre(), QPointF(250, 100));
    // The percentage sits in the inscribed square, above the centre.
    const QRect label = view->percentageLabel()->geometry();
    QVERIFY(label.center().y() < 100);
    // Inscribed square side 2r / √2 = 160 / 1.414 ≈ 113.1, so 114 after the ceiling, plus 1 pixel
    // of slack.
    QVERIFY(label.width() <= qCeil(160 / std::sqrt(2.0)) + 1);
}

void ZyProgressViewTest::textsFitAndDoNotOverlap_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("percentage");
    QTest::addColumn<QString>("action");
    QTest::addColumn<float>("report");
    // A report of -1 means no report is sent for that row.
    QTest::newRow("sign-in ring") << 195 << QStringLiteral("Tap") << QStringLiteral("to Log On") << -1.0f;
    QTest::newRow("progress screen at 100%")
        << 400 << QStringLiteral("0%") << QStringLiteral("Verifying Password") << 1.0f;
    // Starts with empty texts; the report must then fill in the percentage.
    QTest::newRow("reminder without texts, then a percentage") << 220 << QString() << QString() << 0.74f;
    QTest::newRow("tiny ring, long texts")
        << 60 << QStringLiteral("Start") << QStringLiteral("Long Running Task") << -1.0f;
}

// Each text is drawn whole inside its label, and the two labels share the inscribed square.
void ZyProgressViewTest::textsFitAndDoNotOverlap() {
    QFETCH(int, side);
    QFETCH(QString, percentage);
    QFETCH(QString, action);
    QFETCH(float, report);
    ZyProgressView view(QRect(0, 0, side, side));
    view.setTotalTasks(1);
    view.setPercentageLabelText(percentage);
    view.setActionLabelText(action);
    view.show();
    if (report >= 0) {
        ::report(report);
        // qRound here: 0.74 gives "74%" and 1.0 gives "100%".
        QTRY_COMPARE(view.percentageLabel()->text(), QString::number(qRound(report * 100)) + u'%');
    }
    const QLabel* top = view.percentageLabel();
    const QLabel* bottom = view.actionLabel();
    // Once a report has been sent, the percentage text may not be empty.
    QVERIFY(!top->text().isEmpty() || report < 0);
    // Side of the square inscribed in the ring; for example, radius 160 gives 320 / √2 ≈ 226.3.
    const qreal inscribed = 2 * view.radius() / std::sqrt(2.0);
    const QRectF square(view.centre() - QPointF(inscribed, inscribed) / 2, QSizeF(inscribed, inscribed));
    for (const QLabel* label : {top, bottom}) {
        if (label->text().isEmpty())
            continue;
        const QFontMetrics metrics(label->font());
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
        QVERIFY2(metrics.height() <= label->height(), qPrintable(label->text()));
        // One pixel of slack covers the rounding of label geometry to integers.
        QVERIFY2(square.adjusted(-1, -1, 1, 1).contains(label->geometry()), qPrintable(label->text()));
    }
    if (!top->text().isEmpty() && !bottom->text().isEmpty()) {
        QVERIFY(!top->geometry().intersects(bottom->geometry()));
        // The percentage sits strictly above the action text.
        QVERIFY(top->geometry().bottom() < bottom->geometry().top());
    }
}

void ZyProgressViewTest::viewGoesWhileAnotherThreadReports() {
    // A million tasks keep the repeated reports far from finishing the run.
    auto view = shownView(1000000);
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    std::thread poster([&] {
        while (!stop) {
            report(0.5f);
            report(1.0f);
            ++posted;
        }
    });
    QTRY_VERIFY(view->progress() > 0);
    // The view is deleted while the poster keeps posting; reports still queued for it must not
    // reach it.
    view.reset();
    const int atDeletion = posted.load();
    // The poster goes on past the view's end, and the main loop runs what it had queued.
    QTRY_VERIFY(posted.load() > atDeletion + 100);
    QCoreApplication::processEvents();
    stop = true;
    poster.join();
    QCoreApplication::processEvents();
    QVERIFY(posted.load() > atDeletion);
}

// A click on the ring or on its texts, and Space or Return with the focus, tap it; only while it is
// tappable, and then a ring around the track shows the focus.
void ZyProgressViewTest::aTappableRingIsAControl() {
    const std::unique_ptr<ZyProgressView> view = shownView(0);
    // Waiting for the window to become active lets the key clicks reach the view.
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    QSignalSpy taps(view.get(), &ZyProgressView::tapped);
    const QPoint centre = view->centre().toPoint();
    // While not tappable the view takes no focus, so neither the click nor Space counts.
    QCOMPARE(view->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre);
    QTest::keyClick(view.get(), Qt::Key_Space);
    QCOMPARE(taps.size(), 0);

    // Where the focus ring goes: just outside the track's stroke.
    const QPoint ringAt = (view->centre() + QPointF(0, -(view->radius() + 10 + 4))).toPoint();
    const QColor unfocused = view->grab().toImage().pixelColor(ringAt);
    view->setTappable(true);
    QVERIFY(view->focusPolicy() & Qt::TabFocus);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre);
    // A click on the percentage label child counts as a tap too.
    QTest::mouseClick(view->percentageLabel(), Qt::LeftButton);
    QCOMPARE(taps.size(), 2);
    view->setFocus(Qt::TabFocusReason);
    QVERIFY(view->hasFocus());
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(view.get(), key);
    // Two clicks plus three keys make 5 taps.
    QCOMPARE(taps.size(), 5);
    // With focus, the ring outside the track is drawn in the label text colour.
    QCOMPARE(view->grab().toImage().pixelColor(ringAt), view->labelTextColor());
    QVERIFY(unfocused != view->labelTextColor());

    // Pressed and let go outside, a click is taken back.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, centre);
    // Released at (-5, -5), outside the view, so no tap.
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(-5, -5));
    QCOMPARE(taps.size(), 5);

    // No longer tappable, it keeps the focus it has and ignores the keys.
    view->setTappable(false);
    // Turning tappability off does not take the focus away.
    QVERIFY(view->hasFocus());
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre);
    QCOMPARE(taps.size(), 5);
    QVERIFY(view->grab().toImage().pixelColor(ringAt) != view->labelTextColor());
}

// Generates main(), which creates the application object and runs every private slot in
// declaration order.
QTEST_MAIN(ZyProgressViewTest)
#include "ZyProgressViewTest.moc"
