/*
 * Checks the rescue code screen on three levels. A data-driven table types, deletes and pastes
 * into a bare NewRescueCodeView and checks grouping, caret and the backed-up flag. A Screen in a
 * window, with a RecordingCoordinator, walks the code from shown to asked to confirmed and counts
 * progress screens and forwards, so the type2 block must be made once and handed on with its code.
 * With a real NewIDCoordinator the keyboard alone must reach the password screen. FastStretching
 * keeps the block making short enough for the default waits.
 */
#include "NewIdentityTestSupport.h"

#include "screens/identity/NewIDCoordinator.h"
#include "screens/identity/NewRescueCodeView.h"
#include "screens/identity/NewRescueCodeViewController.h"
#include "screens/identity/NewRescueCodeViewModel.h"
#include "screens/identity/SetIDPasswordView.h"
#include "screens/identity/SetIDPasswordViewController.h"
#include "shared/LocalizedTexts.h"
#include "uikit/Button.h"
#include "uikit/Window.h"
#include "widgets/CopyableLabel.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace signet;
using namespace signet::testing;

namespace {

// Twenty-four digits; kGrouped is the same digits in six groups of four, as the field shows them.
const QString kCode = QStringLiteral("123456789012345678901234");
const QString kGrouped = QStringLiteral("1234-5678-9012-3456-7890-1234");

// Builds a window whose navigation root is a fresh rescue code screen and gives it the recording
// coordinator after the window is shown, so every Screen makes its own code.
struct Screen {
    Screen() {
        auto navigation =
            std::make_unique<NavigationController>(std::make_unique<NewRescueCodeViewController>());
        window.setRootViewController(std::move(navigation));
        window.resize(400, 700);
        window.makeKeyAndVisible();
        controller = static_cast<NewRescueCodeViewController*>(
            static_cast<NavigationController*>(window.rootViewController())->topViewController());
        controller->setCoordinator(coordinator);
        QCoreApplication::processEvents();
    }
    NewRescueCodeView& view() const { return *controller->mainView(); }
    NewRescueCodeModel& model() const { return controller->viewModel()->model; }
    // Two passes of the event loop, so that work queued while the first pass runs also gets its
    // turn before visibility and focus checks.
    void settle() const {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    Window window;
    NewRescueCodeViewController* controller = nullptr;
    std::shared_ptr<RecordingCoordinator> coordinator = std::make_shared<RecordingCoordinator>();
};

} // namespace

class NewRescueCodeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void maskAndTypedCodeRule_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("backspaces");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("confirmed");

        // Each row starts from start with the caret at caret, types typed, presses Backspace
        // backspaces times, inserts inserted as a paste, then expects shown and whether the model
        // counts the code as backed up.
        QTest::newRow("first digit in an empty field") << "" << 0 << "1" << 0 << ""
                                                       << "1" << false;
        QTest::newRow("fifth digit gets a dash") << "" << 0 << "12345" << 0 << ""
                                                 << "1234-5" << false;
        QTest::newRow("four digits end without a dash") << "" << 0 << "1234" << 0 << ""
                                                        << "1234" << false;
        QTest::newRow("letters are ignored") << "" << 0 << "12ab3-x" << 0 << ""
                                             << "123" << false;
        QTest::newRow("typed code confirms") << "" << 0 << kCode << 0 << "" << kGrouped << true;
        QTest::newRow("25th digit is dropped") << "" << 0 << kCode + "9" << 0 << "" << kGrouped << true;
        // Caret 5 sits just after the dash; Backspace removes it, but the field regroups the same
        // eight digits back to 1234-5678.
        QTest::newRow("deleting a dash changes nothing") << "1234-5678" << 5 << "" << 1 << ""
                                                         << "1234-5678" << false;
        // Caret 3 sits after 123; Backspace removes the 3, and 1245678 regroups as 1245-678.
        QTest::newRow("deleting a digit regroups") << "1234-5678" << 3 << "" << 1 << ""
                                                   << "1245-678" << false;
        QTest::newRow("pasting the grouped code") << "" << 0 << "" << 0 << kGrouped << kGrouped << true;
        QTest::newRow("pasting bare digits") << "" << 0 << "" << 0 << kCode << kGrouped << true;
        QTest::newRow("pasting with blanks")
            << "" << 0 << "" << 0 << "1234 5678 9012 3456 7890 1234" << kGrouped << true;
        QTest::newRow("one changed digit") << "" << 0 << "" << 0 << "123456789012345678901235"
                                           << "1234-5678-9012-3456-7890-1235" << false;
        // Caret 2 sits after 12; typing 9 gives 129345678, shown as 1293-4567-8, and the caret
        // must end at 3, right after the 9.
        QTest::newRow("caret stays after its digit") << "1234-5678" << 2 << "9" << 0 << ""
                                                     << "1293-4567-8" << false;
    }
    void maskAndTypedCodeRule() {
        QFETCH(QString, start);
        QFETCH(int, caret);
        QFETCH(QString, typed);
        QFETCH(int, backspaces);
        QFETCH(QString, inserted);
        QFETCH(QString, shown);
        QFETCH(bool, confirmed);

        NewRescueCodeView view;
        view.viewModel = std::make_shared<NewRescueCodeViewModel>(NewRescueCodeModel{});
        // Every row compares against kCode, so only kGrouped, typed or pasted in any shown form,
        // confirms.
        view.viewModel->model.rescueCode.string = kCode;
        view.viewModel->model.rescueCodeNeedsValidation = false;
        QLineEdit* field = view.rescueCodeEntryTextfield();
        field->setText(start);
        field->setCursorPosition(caret);
        view.show();
        field->setFocus();
        QTest::keyClicks(field, typed);
        for (int i = 0; i < backspaces; ++i)
            QTest::keyClick(field, Qt::Key_Backspace);
        if (!inserted.isEmpty())
            field->insert(inserted);
        QCOMPARE(field->text(), shown);
        // Checked for every row: a group of exactly four digits, such as 1234, is never followed
        // by a dash.
        QVERIFY(!field->text().endsWith(QLatin1Char('-')));
        QCOMPARE(view.viewModel->model.rescueCodeIsBackedUp, confirmed);
        if (QTest::currentDataTag() == QByteArrayLiteral("caret stays after its digit"))
            QCOMPARE(field->cursorPosition(), 3);
    }

    void aFullCodeGoesFromShownToConfirmedWithOneBlock() {
        FastStretching fast;
        Screen screen;
        NewRescueCodeView& view = screen.view();
        QLabel* code = view.rescueCodeTextLabel();

        // Showing the code.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}(-\\d{4}){5}$")).match(code->text()).hasMatch());
        QCOMPARE(code->text(), RescueCode::formatted(screen.model().rescueCode.string));
        QVERIFY(isCopyingEnabled(*code) && copiesSecretText(*code));
        QCOMPARE(view.rescueCodeExplainLabel()->text(), Texts::Creed());
        QCOMPARE(view.validateRescueCodeButton()->currentTitle(), Texts::UserHasRecorededRescueCode());
        QVERIFY(code->isVisible());
        QVERIFY(!view.rescueCodeEntryTextfield()->isVisible());
        QVERIFY(!view.nextNavButton()->isVisible());

        // Asking for it, while the block is made under the progress screen.
        view.validateRescueCodeButton()->click();
        QCOMPARE(screen.coordinator->presented, 1);
        screen.controller->navigateNext();
        QVERIFY(screen.coordinator->forwarded.empty());
        // The default QTRY wait of five seconds is enough only because FastStretching ends the
        // stretching after one iteration.
        QTRY_COMPARE(screen.coordinator->dismissed, 1);
        QVERIFY(screen.model().type2);
        screen.settle();
        QVERIFY(!code->isVisible());
        QVERIFY(view.rescueCodeEntryTextfield()->isVisible());
        QCOMPARE(view.rescueCodeExplainLabel()->text(), Texts::RescueCodeProof());
        QCOMPARE(view.validateRescueCodeButton()->currentTitle(), Texts::UserHasNotRecorededRescueCode());
        // The long title is drawn whole inside the button, in a smaller font when it must be.
        const Button& ask = *view.validateRescueCodeButton();
        // room is the width left for the title between the left and right content insets; the
        // title must overflow it in the button's font and fit it in titleDrawingFont.
        const qreal room = ask.width() - ask.contentEdgeInsets().left - ask.contentEdgeInsets().right;
        QVERIFY(QFontMetricsF(ask.font()).horizontalAdvance(ask.currentTitle()) > room);
        QVERIFY(QFontMetricsF(ask.titleDrawingFont()).horizontalAdvance(ask.currentTitle()) <= room);

        // Showing it again makes no second block.
        view.validateRescueCodeButton()->click();
        screen.settle();
        QVERIFY(code->isVisible());
        view.validateRescueCodeButton()->click();
        screen.settle();
        QCOMPARE(screen.coordinator->presented, 1);

        // Confirming, then one changed digit takes the confirmation away again.
        QLineEdit* field = view.rescueCodeEntryTextfield();
        field->setFocus();
        QTest::keyClicks(field, screen.model().rescueCode.string);
        screen.settle();
        QVERIFY(view.nextNavButton()->isVisible());
        QVERIFY(!view.validateRescueCodeButton()->isVisible());
        QTest::keyClick(field, Qt::Key_Backspace);
        // Replaces the last digit with one that surely differs from it, 1 if the code ends in 0
        // and 0 otherwise; the confirmation must drop.
        QTest::keyClicks(field, screen.model().rescueCode.string.endsWith(QLatin1Char('0')) ? "1" : "0");
        screen.settle();
        QVERIFY(!view.nextNavButton()->isVisible());
        QVERIFY(view.validateRescueCodeButton()->isVisible());
        QTest::keyClick(field, Qt::Key_Backspace);
        // Typing the real last digit back confirms the code again before Next is clicked.
        QTest::keyClicks(field, screen.model().rescueCode.string.right(1));
        screen.settle();

        view.nextNavButton()->click();
        QCOMPARE(screen.coordinator->forwarded.size(), std::size_t(1));
        const auto& [block, rescueCode] = screen.coordinator->forwarded.front();
        QCOMPARE(rescueCode.string, screen.model().rescueCode.string);
        // The forwarded block must be the very one made while asking and must decrypt with the
        // forwarded code.
        QVERIFY(block == *screen.model().type2);
        QVERIFY(block.decrypt(rescueCode.string));
    }

    // From the keyboard: Space on the button asks for the code; once the progress screen is gone the
    // typing goes on in the field; Return there goes on only once the code is confirmed, to the
    // password screen, whose first field takes the typing.
    void theKeyboardGoesOnWhereTheTypingDoes() {
        FastStretching fast;
        Screen screen;
        auto* navigation = static_cast<NavigationController*>(screen.window.rootViewController());
        // A real coordinator on the same navigation, so Return can push the password screen; it
        // replaces the recording one.
        const auto road = std::make_shared<NewIDCoordinator>(navigation);
        screen.controller->setCoordinator(road);
        // Key events and focus changes need an active window, otherwise QApplication::focusWidget
        // stays empty.
        QVERIFY(QTest::qWaitForWindowActive(&screen.window));
        Button* ask = screen.view().validateRescueCodeButton();
        ask->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ask, Qt::Key_Space);
        QVERIFY(navigation->presentedViewController());
        QTRY_VERIFY_WITH_TIMEOUT(!navigation->presentedViewController(), 20000);
        QLineEdit* field = screen.view().rescueCodeEntryTextfield();
        QTRY_COMPARE(QApplication::focusWidget(), field);

        const QString code = screen.model().rescueCode.string;
        // Twenty-three digits leave the code unconfirmed, so Return must keep the rescue screen on
        // top.
        QTest::keyClicks(field, code.left(23));
        QTest::keyClick(field, Qt::Key_Return);
        screen.settle();
        QCOMPARE(navigation->topViewController(), screen.controller);
        QTest::keyClicks(field, code.right(1));
        QTest::keyClick(field, Qt::Key_Return);
        // After the last digit Return pushes the password screen at once, so no wait is used
        // before the cast.
        auto* next = qobject_cast<SetIDPasswordViewController*>(navigation->topViewController());
        QVERIFY(next);
        QTRY_COMPARE(QApplication::focusWidget(), next->mainView()->passwordPromptTextField1());
    }

    void everyVisitMakesANewCode() {
        Screen first;
        Screen second;
        // Each Screen constructs its own controller, and so its own model and code; no
        // FastStretching is needed since neither screen asks for the code.
        QVERIFY(first.model().rescueCode.string != second.model().rescueCode.string);
    }
};

QTEST_MAIN(NewRescueCodeTest)
#include "NewRescueCodeTest.moc"
