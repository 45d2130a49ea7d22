/*
 * Tests presentAlert, which shows an AlertController over a screen with a button for each action
 * and a Cancel button, calls the action handler with the clicked index or the cancel handler, and
 * dismisses. init makes a fresh Window with a plain root before each slot and cleanup destroys it,
 * so each test starts with nothing presented. alert() reads the presented controller back and
 * titles() lists its action titles in order.
 */
#include "widgets/AlertPresenter.h"
#include "uikit/AlertController.h"
#include "uikit/Button.h"
#include "uikit/Window.h"

#include <QLabel>
#include <QTest>

using namespace signet;

class AlertPresenterTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Window> window;
    ViewController* screen = nullptr;

    // Null when nothing is presented or when it is not an AlertController, since qobject_cast
    // returns null on a type mismatch.
    AlertController* alert() const {
        return qobject_cast<AlertController*>(screen->presentedViewController());
    }
    QStringList titles() const {
        QStringList result;
        for (const AlertAction& action : alert()->actions())
            result << action.title;
        return result;
    }

private Q_SLOTS:
    void init() {
        window = std::make_unique<Window>();
        window->resize(400, 500);
        window->setRootViewController(std::make_unique<ViewController>());
        window->show();
        screen = window->rootViewController();
    }
    void cleanup() { window.reset(); }

    void actionsReportTheirIndexCancelItsHandler_data() {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("showsCancel");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("expectedIndex");
        QTest::addColumn<bool>("expectedCancel");
        QTest::newRow("first of two") << QStringList{"Yes", "No"} << true << 0 << 0 << false;
        QTest::newRow("second of two") << QStringList{"Yes", "No"} << true << 1 << 1 << false;
        QTest::newRow("cancel after two") << QStringList{"Yes", "No"} << true << 2 << -1 << true;
        QTest::newRow("only cancel") << QStringList{} << true << 0 << -1 << true;
        // With no actions Cancel is added even though showsCancel is false, so an alert never has
        // zero buttons.
        QTest::newRow("no buttons at all gets cancel") << QStringList{} << false << 0 << -1 << true;
        QTest::newRow("one, no cancel") << QStringList{"OK"} << false << 0 << 0 << false;
    }
    void actionsReportTheirIndexCancelItsHandler() {
        QFETCH(QStringList, actions);
        QFETCH(bool, showsCancel);
        QFETCH(int, clicked);
        QFETCH(int, expectedIndex);
        QFETCH(bool, expectedCancel);
        int index = -1;
        bool cancelled = false;
        presentAlert(
            *screen, QStringLiteral("Title"), QStringLiteral("Message"), actions, showsCancel,
            [&](int i) { index = i; }, [&] { cancelled = true; });
        QVERIFY(alert());
        // For example, two actions with showsCancel give 2 + 1 = 3 buttons; no actions with
        // showsCancel false give 0 + 1 = 1.
        const int expectedButtons =
            static_cast<int>(actions.size()) + ((showsCancel || actions.isEmpty()) ? 1 : 0);
        QCOMPARE(static_cast<int>(alert()->actions().size()), expectedButtons);
        if (showsCancel || actions.isEmpty())
            QCOMPARE(titles().last(), QStringLiteral("Cancel"));
        // Cancel is last, so clicking the index equal to the action count hits it, and the action
        // handler leaves index at -1.
        QTest::mouseClick(alert()->buttonAt(static_cast<std::size_t>(clicked)), Qt::LeftButton);
        QCOMPARE(index, expectedIndex);
        QCOMPARE(cancelled, expectedCancel);
        QCOMPARE(screen->presentedViewController(), nullptr);
    }

    void handlersAreOptional() {
        // With no title no label named alertTitle is made, and both handlers may be left out:
        // clicking still dismisses.
        presentAlert(*screen, std::nullopt, std::nullopt, {QStringLiteral("OK")}, true);
        QVERIFY(!alert()->viewIfLoaded()->findChild<QLabel*>(QStringLiteral("alertTitle")));
        QTest::mouseClick(alert()->buttonAt(0), Qt::LeftButton);
        QCOMPARE(screen->presentedViewController(), nullptr);
    }

    // Title, message and button text are shown as plain text: markup is not rendered, and "&" in
    // the button title makes no mnemonic, so Alt+N and Alt+G leave the alert up.
    void outsideTextIsShownAsPlainText() {
        const QString question = QStringLiteral("<img src=x>Allow <b>bank.example</b>?");
        presentAlert(*screen, question, QStringLiteral("<a href='x'>link</a>"),
                     {QStringLiteral("Save && Go &Now")}, false);
        QWidget* view = alert()->viewIfLoaded();
        auto* title = view->findChild<QLabel*>(QStringLiteral("alertTitle"));
        auto* message = view->findChild<QLabel*>(QStringLiteral("alertMessage"));
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(title->text(), question);
        QCOMPARE(message->textFormat(), Qt::PlainText);
        Button* button = alert()->buttonAt(0);
        QCOMPARE(button->currentTitle(), QStringLiteral("Save && Go &Now"));
        // No mnemonic was taken from the "&": Alt+N does not choose the button.
        QTest::keyClick(view, Qt::Key_N, Qt::AltModifier);
        QTest::keyClick(view, Qt::Key_G, Qt::AltModifier);
        QVERIFY(alert());
    }

    // Escape picks the Cancel action and runs its handler.
    void escapeChoosesCancel() {
        bool cancelled = false;
        presentAlert(*screen, QStringLiteral("T"), std::nullopt, {QStringLiteral("A")}, true, {},
                     [&] { cancelled = true; });
        QTest::keyClick(alert()->viewIfLoaded(), Qt::Key_Escape);
        QVERIFY(cancelled);
    }

    // Presenting from inside an action handler is not refused as a second presentation: after the
    // click the alert shown is the new one, and its own handler receives index 0.
    void aHandlerMayPresentAgain() {
        int second = -1;
        presentAlert(*screen, QStringLiteral("first"), std::nullopt, {QStringLiteral("Next")}, false,
                     [&](int) {
                         presentAlert(*screen, QStringLiteral("second"), std::nullopt, {QStringLiteral("OK")},
                                      false, [&](int i) { second = i; });
                     });
        QTest::mouseClick(alert()->buttonAt(0), Qt::LeftButton);
        QVERIFY(alert());
        QCOMPARE(alert()->alertTitle(), QStringLiteral("second"));
        QTest::mouseClick(alert()->buttonAt(0), Qt::LeftButton);
        QCOMPARE(second, 0);
    }
};

QTEST_MAIN(AlertPresenterTest)
#include "AlertPresenterTest.moc"
