/*
 * Checks that SecureTextField leaves no copy of typed text in process memory, however the text was
 * typed and however the field's use ends. It also checks that the field otherwise edits like an
 * ordinary line edit. A ProcessMemory built once in initTestCase from the masked secret supplies
 * the characters to type, and afterwards searches the process for copies. The type helper replays
 * the secret in three key orders. editsAsAnyField uses plain literals and checks text, cursor,
 * selection replacement, paste and the stored secret.
 */
#include "widgets/SecureTextField.h"
#include "support/ProcessMemory.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <memory>

using namespace signet;
using signet::testing::ProcessMemory;

namespace {

// Passed both to maskedSecret and to ProcessMemory, so the two always use the same value.
constexpr char kMask = 0x33;

// Built with kMask; the test reads its characters only through ProcessMemory.
constexpr auto kSecret = signet::testing::maskedSecret<kMask>("violet kettle under the stairs");

// Types the secret: plainly, with corrections, or from its middle outwards.
void type(SecureTextField& field, const ProcessMemory& secret, const QByteArray& how) {
    const std::size_t n = secret.length();
    if (how == "plainly") {
        for (std::size_t i = 0; i < n; ++i)
            QTest::keyClick(&field, secret.at(i));
    } else if (how == "with corrections") {
        for (std::size_t i = 0; i < n; ++i) {
            // Each character follows a typed and erased x, so the edit history also holds
            // deletions.
            QTest::keyClick(&field, 'x');
            QTest::keyClick(&field, Qt::Key_Backspace);
            QTest::keyClick(&field, secret.at(i));
        }
    } else if (how == "from the middle") {
        // Types the second half first, then Home moves the cursor to the start so the first half
        // goes in before it; for n = 7, indices 3 to 6 come first, then 0 to 2.
        for (std::size_t i = n / 2; i < n; ++i)
            QTest::keyClick(&field, secret.at(i));
        QTest::keyClick(&field, Qt::Key_Home);
        for (std::size_t i = 0; i < n / 2; ++i)
            QTest::keyClick(&field, secret.at(i));
    }
}

} // namespace

class SecureTextFieldTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Built once for all rows, and checked as valid before any row relies on it.
        memory_ = std::make_unique<ProcessMemory>(kSecret.data(), kSecret.size(), kMask);
        QVERIFY(memory_->isValid());
    }

    // However it was typed, and whichever way it ends, nothing of the typed text is left: not as
    // text, not in the field's edit records.
    void leavesNoCopy_data() {
        QTest::addColumn<QByteArray>("how");
        QTest::addColumn<QByteArray>("end");
        // Three ways of typing times three endings gives nine rows.
        for (const char* how : {"plainly", "with corrections", "from the middle"})
            for (const char* end : {"taken", "erased", "destroyed"})
                QTest::addRow("%s, %s", how, end) << QByteArray(how) << QByteArray(end);
    }
    void leavesNoCopy() {
        QFETCH(QByteArray, how);
        QFETCH(QByteArray, end);
        // On the heap so the destroyed row can end the field with reset before the memory search.
        auto field = std::make_unique<SecureTextField>();
        field->setEchoMode(QLineEdit::Password);
        field->show();
        // Focus is needed so the key clicks reach the field.
        field->setFocus();
        type(*field, *memory_, how);
        // Every typed key has landed when the text has as many characters as the secret.
        QCOMPARE(field->text().size(), qsizetype(memory_->length()));
        // With no undo available, the edit history holds nothing left to search.
        QVERIFY(!field->isUndoAvailable());
        if (end == "taken") {
            // Compared byte by byte with the secret's characters.
            const SecureBytes taken = field->takeSecret();
            QCOMPARE(taken.size(), memory_->length());
            for (std::size_t i = 0; i < taken.size(); ++i)
                QCOMPARE(char(taken[i]), memory_->at(i));
        } else if (end == "erased") {
            QSignalSpy changed(field.get(), &QLineEdit::textChanged);
            field->erase();
            // erase emits textChanged exactly once, carrying an empty string.
            QCOMPARE(changed.size(), 1);
            QCOMPARE(changed.front().front().toString(), QString());
        } else {
            field.reset();
        }
        // In the taken and erased rows the field still exists and must be empty.
        if (field)
            QVERIFY(field->text().isEmpty());
        QStringList where;
        // where collects a description of each copy found, and it is printed if any copy remains.
        const ProcessMemory::Copies copies = memory_->search(&where);
        QVERIFY2(copies.total() == 0, qPrintable(where.join(QLatin1Char('\n'))));
    }

    // Editing works as in any field: in the middle, over a selection, with a paste.
    void editsAsAnyField() {
        SecureTextField field;
        field.show();
        field.setFocus();
        QTest::keyClicks(&field, QStringLiteral("ac"));
        // Left moves the cursor between a and c, so b goes in there: abc, with the cursor at 2.
        QTest::keyClick(&field, Qt::Key_Left);
        QTest::keyClicks(&field, QStringLiteral("b"));
        QCOMPARE(field.text(), QStringLiteral("abc"));
        QCOMPARE(field.cursorPosition(), 2);
        QTest::keyClick(&field, Qt::Key_End);
        // Shift+Left selects the last character, and typing d replaces it.
        QTest::keyClick(&field, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClicks(&field, QStringLiteral("d"));
        QCOMPARE(field.text(), QStringLiteral("abd"));
        QGuiApplication::clipboard()->setText(QStringLiteral("ef"));
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field.text(), QStringLiteral("abdef"));
        // Cleared so the pasted text does not stay in the clipboard.
        QGuiApplication::clipboard()->clear();
        // secret returns the stored bytes without emptying the field, as the next check shows.
        QCOMPARE(QString::fromUtf8(field.secret().toUnsecuredByteArray()), QStringLiteral("abdef"));
        QCOMPARE(field.text(), QStringLiteral("abdef"));
    }

private:
    std::unique_ptr<ProcessMemory> memory_;
};

QTEST_MAIN(SecureTextFieldTest)
#include "SecureTextFieldTest.moc"
