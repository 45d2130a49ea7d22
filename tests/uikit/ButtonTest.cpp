#include "uikit/Button.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace signet;

namespace {

// A window with one button of a dark background and a white title.
struct Shown {
    Shown() {
        auto* layout = new QVBoxLayout(&window);
        button = new Button;
        button->setTitle(QStringLiteral("Sign in"));
        button->setBackgroundColor(QColor(20, 60, 120));
        button->setTitleColor(Qt::white);
        button->setFixedSize(200, 44);
        layout->addWidget(button);
        window.show();
    }
    QWidget window;
    Button* button = nullptr;
};

} // namespace

class ButtonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With the focus, Space and Return send the button's action, as a click does; not while it is
    // disabled, nor for Return with a modifier.
    void keysSendTheAction_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("clicks");
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << true << 1;
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << true << 1;
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << 1;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << 0;
        QTest::newRow("Return while disabled") << int(Qt::Key_Return) << 0 << false << 0;
        QTest::newRow("a letter") << int(Qt::Key_A) << 0 << true << 0;
    }
    void keysSendTheAction() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, enabled);
        QFETCH(int, clicks);
        Shown shown;
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        QSignalSpy clicked(shown.button, &QAbstractButton::clicked);
        shown.button->setFocus(Qt::TabFocusReason);
        QVERIFY(shown.button->hasFocus());
        shown.button->setEnabled(enabled);
        QTest::keyClick(shown.button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicked.size(), clicks);
    }

    void tabReachesIt() {
        Shown shown;
        auto* before = new Button;
        shown.window.layout()->addWidget(before);
        QWidget::setTabOrder(before, shown.button);
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(shown.button->hasFocus());
    }

    // A ring in the title's colour inside the edge shows where the focus is.
    void focusShowsAsARing() {
        Shown shown;
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        const QPoint onRing(shown.button->width() / 2, 3);
        // The window gave its only control the focus as it opened.
        shown.button->clearFocus();
        QCOMPARE(shown.button->grab().toImage().pixelColor(onRing), QColor(20, 60, 120));
        shown.button->setFocus(Qt::TabFocusReason);
        QCOMPARE(shown.button->grab().toImage().pixelColor(onRing), QColor(Qt::white));
        // Clear of the title, which stays where it was.
        QCOMPARE(shown.button->grab().toImage().pixelColor(QPoint(shown.button->width() / 2, 6)),
                 QColor(20, 60, 120));
    }
};

QTEST_MAIN(ButtonTest)
#include "ButtonTest.moc"
