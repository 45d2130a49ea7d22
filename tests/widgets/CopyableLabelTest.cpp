/*
 * Tests free functions that make a plain QLabel copyable: per-label flags, a long-press recognizer
 * added as a child while copying is enabled, a Copy menu named copyMenu opened by a long press,
 * the copy shortcut, and secret text that is marked on the clipboard and cleared when its label is
 * destroyed. init puts a known text on the clipboard before each slot, so a copy that does nothing
 * shows up as that text left in place.
 */
#include "widgets/CopyableLabel.h"
#include "uikit/LongPressGestureRecognizer.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace signet;

namespace {

// Counts recognizers among the label's children, so enabling twice can be shown to leave exactly
// one.
int recognizerCount(const QLabel& label) {
    return static_cast<int>(label.findChildren<LongPressGestureRecognizer*>().size());
}

} // namespace

class CopyableLabelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QGuiApplication::clipboard()->setText(QStringLiteral("before")); }

    // Defaults: copying off, long press wanted, no recognizer yet, and the label cannot become
    // first responder.
    void propertiesStartUnset() {
        QLabel label;
        QVERIFY(!isCopyingEnabled(label));
        QVERIFY(shouldUseLongPressGestureRecognizer(label));
        QCOMPARE(longPressGestureRecognizer(label), nullptr);
        QVERIFY(!canBecomeFirstResponder(label));
    }

    void enablingTwiceKeepsOneRecognizerDisablingRemovesIt() {
        QLabel label(QStringLiteral("text"));
        setIsCopyingEnabled(label, true);
        setIsCopyingEnabled(label, true);
        QCOMPARE(recognizerCount(label), 1);
        QVERIFY(longPressGestureRecognizer(label));
        setIsCopyingEnabled(label, false);
        QCOMPARE(recognizerCount(label), 0);
        QCOMPARE(longPressGestureRecognizer(label), nullptr);
    }

    void canPerformOnlyCopy_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("expected");
        QTest::newRow("copy enabled") << int(EditAction::Copy) << true << true;
        QTest::newRow("copy disabled") << int(EditAction::Copy) << false << false;
        QTest::newRow("paste") << int(EditAction::Paste) << true << false;
        QTest::newRow("cut") << int(EditAction::Cut) << true << false;
        QTest::newRow("select all") << int(EditAction::SelectAll) << true << false;
    }
    // Only Copy is allowed, and only while copying is enabled; becoming first responder follows
    // the same flag.
    void canPerformOnlyCopy() {
        QFETCH(int, action);
        QFETCH(bool, enabled);
        QFETCH(bool, expected);
        QLabel label;
        setIsCopyingEnabled(label, enabled);
        QCOMPARE(canPerformAction(label, static_cast<EditAction>(action)), expected);
        QCOMPARE(canBecomeFirstResponder(label), enabled);
    }

    // copy does nothing while copying is disabled, leaving "before"; an enabled empty label puts
    // an empty string over it.
    void copyPutsTheTextOnTheClipboard() {
        QLabel label(QStringLiteral("1234-5678"));
        copy(label);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        setIsCopyingEnabled(label, true);
        copy(label);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1234-5678"));
        QLabel empty;
        setIsCopyingEnabled(empty, true);
        copy(empty);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    // With long press turned off no recognizer is made, yet a focused label still answers the
    // standard Copy key sequence.
    void withoutLongPressTheFocusedLabelStillCopies() {
        QLabel label(QStringLiteral("shortcut"));
        setShouldUseLongPressGestureRecognizer(label, false);
        setIsCopyingEnabled(label, true);
        QCOMPARE(recognizerCount(label), 0);
        label.show();
        QVERIFY(QTest::qWaitForWindowActive(&label));
        label.setFocus();
        QTest::keySequence(&label, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("shortcut"));
    }

    void longPressOpensTheMenuWithCopy() {
        QLabel label(QStringLiteral("pressed"));
        label.resize(200, 40);
        setIsCopyingEnabled(label, true);
        label.show();
        QVERIFY(QTest::qWaitForWindowActive(&label));
        LongPressGestureRecognizer* recognizer = longPressGestureRecognizer(label);
        // 50 ms shortens the wait so QTRY_VERIFY sees the menu soon; the menu has one Copy action
        // and the press gives the label focus.
        recognizer->setMinimumPressDuration(50);
        QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(label.findChild<QMenu*>(QStringLiteral("copyMenu")));
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(20, 20));
        auto* menu = label.findChild<QMenu*>(QStringLiteral("copyMenu"));
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().front()->text(), QStringLiteral("Copy"));
        QVERIFY(label.hasFocus());
        menu->actions().front()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pressed"));
        menu->close();

        // The popup may take the release; the next long press still works.
        QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(label.findChild<QMenu*>(QStringLiteral("copyMenu")));
        auto* popup = label.findChild<QMenu*>(QStringLiteral("copyMenu"));
        // The release goes to the popup instead of the label; the recognizer must still reset, so
        // the later press at (30, 20) opens the menu again.
        QTest::mouseRelease(popup, Qt::LeftButton, {}, QPoint(1, 1));
        popup->close();
        QTRY_VERIFY(!label.findChild<QMenu*>(QStringLiteral("copyMenu")));
        QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(30, 20));
        QTRY_VERIFY(label.findChild<QMenu*>(QStringLiteral("copyMenu")));
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(30, 20));
        label.findChild<QMenu*>(QStringLiteral("copyMenu"))->close();
        QTRY_VERIFY(!label.findChild<QMenu*>(QStringLiteral("copyMenu")));

        // A quick click is no long press. Timers of one interval fire in the order they started, so
        // once one started after the click has fired, a press timer the release left running would
        // have opened the menu.
        recognizer->setMinimumPressDuration(0);
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(20, 20));
        QTimer afterTheClick;
        afterTheClick.setSingleShot(true);
        QSignalSpy fired(&afterTheClick, &QTimer::timeout);
        // Zero matches the minimum press duration set above, so this timer shares the interval
        // that the comment above relies on.
        afterTheClick.start(0);
        QVERIFY(fired.wait());
        QVERIFY(!label.findChild<QMenu*>(QStringLiteral("copyMenu")));
    }

    // Secret text is copied with the password-manager hint format set to "secret"; destroying the
    // label clears the clipboard only while it still holds what that label copied, and a plain
    // copy carries no hint.
    void secretTextIsMarkedAndClearedWhenTheLabelGoes() {
        auto label = std::make_unique<QLabel>(QStringLiteral("1111-2222-3333"));
        setIsCopyingEnabled(*label, true);
        setCopiesSecretText(*label, true);
        copy(*label);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArrayLiteral("secret"));
        label.reset();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());

        // Something else copied since then is left alone.
        auto other = std::make_unique<QLabel>(QStringLiteral("4444"));
        setIsCopyingEnabled(*other, true);
        setCopiesSecretText(*other, true);
        copy(*other);
        QGuiApplication::clipboard()->setText(QStringLiteral("user's own"));
        other.reset();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("user's own"));

        QLabel plain(QStringLiteral("plain"));
        setIsCopyingEnabled(plain, true);
        copy(plain);
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasFormat(
            QStringLiteral("x-kde-passwordManagerHint")));
    }
};

QTEST_MAIN(CopyableLabelTest)
#include "CopyableLabelTest.moc"
