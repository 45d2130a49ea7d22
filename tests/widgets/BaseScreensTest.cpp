/*
 * Covers the base screen classes and ZyFormView: the load log line and stack view of a themed
 * screen, background colours, how a form centres short content between two spacers and scrolls
 * long content, how it sets scroll insets from keyboard show and hide notifications, and that a
 * destroyed form stops observing them. postKeyboardShow posts a will-show notification on the
 * default center, putting the frame under the end-frame key only when it is valid. CountingForm
 * counts keyboard calls into a KeyboardCalls owned by the test, so the counts can be read after a
 * form is gone.
 */
#include "platform/runtime/Logger.h"
#include "uikit/KeyboardNotifications.h"
#include "uikit/ViewStyle.h"
#include "widgets/Theme.h"
#include "widgets/ZyFormView.h"
#include "widgets/ZySQRLBaseViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVariantMap>

using namespace signet;

namespace {

class PlainScreen : public ZyBaseViewController {};
class ThemedScreen : public ZySQRLBaseViewController {};

QLabel* fixedLabel(int height) {
    auto* label = new QLabel(QStringLiteral("row"));
    label->setFixedHeight(height);
    return label;
}

// An invalid QVariant gives a notification with empty user info, used to check that a missing
// frame changes nothing.
void postKeyboardShow(const QVariant& frame) {
    QVariantMap info;
    if (frame.isValid())
        info.insert(keyboardFrameEndUserInfoKey, frame);
    NotificationCenter::defaultCenter().post(keyboardWillShowNotification, info);
}

// How often a form heard the keyboard come and go; kept outside the form, so it outlives it.
struct KeyboardCalls {
    int shows = 0;
    int hides = 0;
};

class CountingForm final : public ZyFormView {
public:
    explicit CountingForm(KeyboardCalls& calls)
        : calls_(calls) {}
    void handleKeyboardShow(const Notification& notification) override {
        ++calls_.shows;
        ZyFormView::handleKeyboardShow(notification);
    }
    void handleKeyboardHide() override {
        ++calls_.hides;
        ZyFormView::handleKeyboardHide();
    }

private:
    // A reference, so the caller's KeyboardCalls must outlive every notification the form
    // receives.
    KeyboardCalls& calls_;
};

} // namespace

class BaseScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The stack view exists only once the view loads, and loading logs exactly one line naming the
    // concrete subclass, under category TransactionState at the default level.
    void loadingLogsTheConcreteScreenAndMakesTheStack() {
        LogCapture capture;
        ThemedScreen screen;
        QVERIFY(!screen.stackView());
        screen.view();
        std::vector<LogLine> loads;
        for (const LogLine& line : capture.lines())
            if (line.message.startsWith(QStringLiteral("Loading VC ")))
                loads.push_back(line);
        QCOMPARE(loads.size(), std::size_t(1));
        QCOMPARE(loads[0].message, QStringLiteral("Loading VC ThemedScreen)"));
        QCOMPARE(loads[0].category, QStringLiteral("TransactionState"));
        QCOMPARE(loads[0].level, LogLevel::Default);

        StackView* stack = screen.stackView();
        QVERIFY(stack);
        QCOMPARE(stack->parentWidget(), screen.view());
        QCOMPARE(stack->axis(), StackAxis::Vertical);
        QCOMPARE(stack->spacing(), 16.0);
        QCOMPARE(screen.edgesForExtendedLayout(), RectEdge::None);
        QVERIFY(!screen.extendedLayoutIncludesOpaqueBars());
    }

    void plainScreensAreYellowThemedOnesPrimary() {
        PlainScreen plain;
        ThemedScreen themed;
        QCOMPARE(backgroundColor(*plain.view()), QColor(255, 204, 0));
        QCOMPARE(backgroundColor(*themed.view()), themePrimaryColor());
    }

    // In a 600-high form, rows of 40 and 60 leave spare room that the two spacers share equally.
    // arranged holds top spacer, row, row, bottom spacer, so the gap above row 1 and below row 2
    // differ by at most a pixel of rounding.
    void shortFormIsCentredBetweenEqualSpacers() {
        ZyFormView form;
        form.resize(320, 600);
        form.layoutForm({fixedLabel(40), fixedLabel(60)});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* top = form.findChild<QWidget*>(QStringLiteral("formTopSpacer"));
        auto* bottom = form.findChild<QWidget*>(QStringLiteral("formBottomSpacer"));
        QVERIFY(top && bottom);
        QCOMPARE(top->height(), bottom->height());
        QVERIFY(top->height() > 100);
        const QList<QWidget*> arranged = form.wholePageStackView()->arrangedSubviews();
        QCOMPARE(arranged.size(), 4);
        const int above = arranged[1]->mapTo(&form, QPoint(0, 0)).y();
        const int below = form.height() - arranged[2]->mapTo(&form, QPoint(0, arranged[2]->height())).y();
        QVERIFY(qAbs(above - below) <= 1);
        QVERIFY(!form.scrollView()->verticalScrollBar()->isVisible());
    }

    // Eight 80-high rows need 640 in a 300-high form, so the whole-page stack grows taller than
    // the form and the scroll range becomes positive once layout settles.
    void longFormScrolls() {
        ZyFormView form;
        form.resize(320, 300);
        std::vector<QWidget*> rows;
        for (int i = 0; i < 8; ++i)
            rows.push_back(fixedLabel(80));
        form.layoutForm(rows);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(form.scrollView()->verticalScrollBar()->maximum() > 0);
        QVERIFY(form.wholePageStackView()->height() > form.height());
    }

    void keyboardInsetArithmetic_data() {
        QTest::addColumn<int>("keyboardHeight");
        QTest::addColumn<bool>("rectF");
        QTest::newRow("tall keyboard") << 500 << false;
        QTest::newRow("short keyboard, negative inset") << 100 << true;
    }
    // The keyboard rect sits at the bottom of the 600-high form and may come as QRect or QRectF.
    // The content inset's bottom becomes keyboard height minus the free space below the content,
    // so a 100-high keyboard against more than 300 free gives a negative value; the indicator
    // inset is the full keyboard height. Hiding zeroes the bottom values and keeps the top 7 and
    // left 3 set earlier.
    void keyboardInsetArithmetic() {
        QFETCH(int, keyboardHeight);
        QFETCH(bool, rectF);
        ZyFormView form;
        form.resize(320, 600);
        form.layoutForm({fixedLabel(100)});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        EdgeInsets inset = form.scrollView()->contentInset();
        inset.top = 7;
        inset.left = 3;
        form.scrollView()->setContentInset(inset);

        const QRect keyboard(0, 600 - keyboardHeight, 320, keyboardHeight);
        postKeyboardShow(rectF ? QVariant(QRectF(keyboard)) : QVariant(keyboard));
        const qreal free = form.spaceBelowLowestElement();
        // The column (100 + margins 40 + no spacing beyond the spacers) ends well above the bottom.
        QVERIFY(free > 300);
        QCOMPARE(form.scrollView()->contentInset().bottom, keyboardHeight - free);
        QCOMPARE(form.scrollView()->scrollIndicatorInsets().bottom, qreal(keyboardHeight));
        if (keyboardHeight < free)
            QVERIFY(form.scrollView()->contentInset().bottom < 0);

        NotificationCenter::defaultCenter().post(keyboardWillHideNotification);
        QCOMPARE(form.scrollView()->contentInset(), (EdgeInsets{7, 3, 0, 0}));
        QCOMPARE(form.scrollView()->scrollIndicatorInsets().bottom, 0.0);
    }

    // Before layoutForm a form has no scroll view and must ignore a show notification; after it, a
    // missing frame, a non-rect frame or user info that is not a map all leave the inset at its
    // default.
    void keyboardNotificationsWithoutAFrameOrBeforeLayoutChangeNothing() {
        ZyFormView early;
        postKeyboardShow(QRect(0, 0, 10, 10));
        QVERIFY(!early.scrollView());

        ZyFormView form;
        form.layoutForm({fixedLabel(10)});
        postKeyboardShow(QVariant());
        postKeyboardShow(QVariant(QStringLiteral("not a rectangle")));
        NotificationCenter::defaultCenter().post(keyboardWillShowNotification,
                                                 QStringLiteral("no user info"));
        QCOMPARE(form.scrollView()->contentInset(), EdgeInsets{});
    }

    // Counts are taken relative to the start because the default center is shared. Each laid-out
    // form adds one observer per notification and destroying it removes them, so only the live
    // form's counters move.
    void aFormThatWentAwayHearsNoMoreKeyboardNotifications() {
        NotificationCenter& center = NotificationCenter::defaultCenter();
        const std::size_t shows = center.observerCount(keyboardWillShowNotification);
        const std::size_t hides = center.observerCount(keyboardWillHideNotification);
        KeyboardCalls goneCalls;
        KeyboardCalls liveCalls;
        auto gone = std::make_unique<CountingForm>(goneCalls);
        gone->layoutForm({fixedLabel(10)});
        CountingForm live(liveCalls);
        live.layoutForm({fixedLabel(10)});
        QCOMPARE(center.observerCount(keyboardWillShowNotification), shows + 2);
        QCOMPARE(center.observerCount(keyboardWillHideNotification), hides + 2);
        gone.reset();
        QCOMPARE(center.observerCount(keyboardWillShowNotification), shows + 1);
        QCOMPARE(center.observerCount(keyboardWillHideNotification), hides + 1);
        postKeyboardShow(QRect(0, 0, 320, 300));
        center.post(keyboardWillHideNotification);
        QCOMPARE(liveCalls.shows, 1);
        QCOMPARE(liveCalls.hides, 1);
        // A registration that outlived its form would reach it here (and the sanitizer build would
        // see the dead form touched).
        QCOMPARE(goneCalls.shows, 0);
        QCOMPARE(goneCalls.hides, 0);
    }

    // Free space runs from the lowest element's bottom to the form's bottom, here 600 minus the
    // row's mapped bottom; a label outside the form gives 0.
    void lowestElementLimitsTheFreeSpace() {
        ZyFormView form;
        form.resize(320, 600);
        QLabel* row = fixedLabel(50);
        form.layoutForm({row});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.setLowestElement(row);
        const int rowBottom = row->mapTo(&form, QPoint(0, row->height())).y();
        QCOMPARE(form.spaceBelowLowestElement(), qreal(600 - rowBottom));
        QLabel orphan;
        form.setLowestElement(&orphan);
        QCOMPARE(form.spaceBelowLowestElement(), 0.0);
    }

    // A click inside the field keeps its focus; a click on the top spacer, empty space, clears it.
    void tapOnEmptySpaceEndsEditing() {
        ZyFormView form;
        form.resize(320, 600);
        auto* field = new QLineEdit;
        form.layoutForm({field});
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        field->setFocus();
        QVERIFY(field->hasFocus());
        // A click in the field keeps it editing; a click on the empty space above ends it.
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(field->hasFocus());
        auto* spacer = form.findChild<QWidget*>(QStringLiteral("formTopSpacer"));
        QTest::mouseClick(spacer, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!field->hasFocus());
    }

    // A second layout replaces the scroll view, which is deleted later, hence QTRY_VERIFY. Views
    // in the new list survive and views left out are destroyed, so the stack holds the two spacers
    // and the one kept row.
    void aSecondLayoutKeepsTheViewsHandedOverAgain() {
        ZyFormView form;
        QPointer<QLabel> kept = fixedLabel(10);
        QPointer<QLabel> dropped = fixedLabel(10);
        form.layoutForm({kept.data(), dropped.data()});
        QPointer<ScrollView> firstScroll = form.scrollView();
        form.layoutForm({kept.data()});
        QTRY_VERIFY(firstScroll.isNull());
        QVERIFY(!kept.isNull());
        QVERIFY(dropped.isNull());
        QCOMPARE(form.wholePageStackView()->arrangedSubviews().size(), 3);
    }
};

QTEST_MAIN(BaseScreensTest)
#include "BaseScreensTest.moc"
