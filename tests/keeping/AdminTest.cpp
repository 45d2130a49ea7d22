/*
 * Checks Admin::changePassword, which returns a copy of an identity with a new UUID and its
 * password block re-encrypted under a new password. The copy keeps the rescue-code and
 * previous-identity blocks. open reproduces unlocking: EnScrypt stretching with the block's stored
 * salt and iteration count, then decryption. The failure rows pin which error each bad input
 * raises, and whether stretching ran before the refusal, as seen through progress notifications.
 */
#include "support/KeepingTestSupport.h"

#include "identity/ProgressIndicator.h"
#include "keeping/Admin.h"
#include "platform/runtime/NotificationCenter.h"

#include <QtTest>

using namespace signet;
using namespace signet::testing;

namespace {

const QString oldPassword = QStringLiteral("old password");
const QString newPassword = QStringLiteral("new password");

// Gives no value when stretching fails; otherwise it passes on decrypt's result, which these tests
// treat as no value for a wrong password.
std::optional<SecureBytes> open(const S4Type1Record& record, const QString& password) {
    const auto key = EnScrypt::forIterations(static_cast<int>(record.scryptIterationCount),
                                             SecureBytes::fromUtf8(password), record.scryptRandomSalt.bytes(),
                                             512, 256, 1);
    if (!key) {
        return std::nullopt;
    }
    return record.decrypt(*key);
}

// Adds a rescue-code block and one previous identity so the tests can check that changePassword
// copies both unchanged.
S4Identity fullIdentity() {
    S4Identity identity = identityWith(S4Identity::newUuid(), passwordBlock(oldPassword));
    S4Type2Record rescue;
    rescue.scryptRandomSalt = AESGCMAuthTag(ByteView(randomBytes(16)));
    rescue.encryptedIdentityUnlockKey = ed25519key(ByteView(randomBytes(32)));
    identity.type2Record = rescue;
    S4Type3Record previous;
    previous.previousIdentites.push_back(ed25519key(ByteView(randomBytes(32))));
    identity.type3Record = previous;
    return identity;
}

using Code = Admin::ChangePasswordError::Code;

} // namespace

class AdminTest : public QObject {
    Q_OBJECT

private:
    // Qt runs every slot on one object, so slots copy identity_ before altering it.
    S4Identity identity_ = fullIdentity();

private Q_SLOTS:
    void newPasswordOpensTheNewBlockAndOldDoesNot() {
        const S4Identity changed =
            Admin::changePassword(identity_, oldPassword, newPassword, std::nullopt, jumpingClock());
        QVERIFY(changed.type1Record);
        const auto keys = open(*changed.type1Record, newPassword);
        QVERIFY(keys);
        // The decrypted keys match those under the old password, so only their encryption changes.
        QVERIFY(keys->equals(open(*identity_.type1Record, oldPassword)->view()));
        QCOMPARE(open(*changed.type1Record, oldPassword), std::nullopt);

        QVERIFY(changed.uuid != identity_.uuid);
        // The new UUID is upper case.
        QCOMPARE(changed.uuid, changed.uuid.toUpper());
        QCOMPARE(changed.type2Record, identity_.type2Record);
        QCOMPARE(changed.type3Record, identity_.type3Record);
        // Without options the settings stay.
        const S4Type1Record& before = *identity_.type1Record;
        const S4Type1Record& after = *changed.type1Record;
        QCOMPARE(after.passwordVerifyTime, before.passwordVerifyTime);
        QCOMPARE(after.hintLength, before.hintLength);
        QCOMPARE(after.optionFlags, before.optionFlags);
        QCOMPARE(after.idleTimeout(), before.idleTimeout());
        // Salt and IV are drawn fresh, so the encrypted block changes even when the settings stay.
        QVERIFY(!(after.scryptRandomSalt == before.scryptRandomSalt));
        QVERIFY(!(after.aesgcmIV == before.aesgcmIV));
        // The given identity is not changed.
        QVERIFY(open(*identity_.type1Record, oldPassword));
    }

    // An empty new password re-encrypts under the current one, still with a new salt.
    void emptyNewPasswordKeepsTheOldOne() {
        const S4Identity changed =
            Admin::changePassword(identity_, oldPassword, QString(), std::nullopt, jumpingClock());
        QVERIFY(open(*changed.type1Record, oldPassword));
        QVERIFY(!(changed.type1Record->scryptRandomSalt == identity_.type1Record->scryptRandomSalt));
    }

    void optionsReplaceTheSettings() {
        // The fields are, in order, password verify time, hint length and option flags, as the
        // comparisons below read them.
        const Admin::Options options{1, 7, 0x0123};
        const S4Identity changed =
            Admin::changePassword(identity_, oldPassword, newPassword, options, jumpingClock());
        QCOMPARE(changed.type1Record->passwordVerifyTime, qint64(1));
        QCOMPARE(changed.type1Record->hintLength, qint64(7));
        QCOMPARE(changed.type1Record->optionFlags, qint64(0x0123));
        // The settings are authenticated with the keys.
        QVERIFY(open(*changed.type1Record, newPassword));
    }

    void failures_data() {
        // blocks is a bit mask: bit 1 keeps the password block and bit 2 keeps the rescue-code
        // block.
        QTest::addColumn<int>("blocks");
        QTest::addColumn<QString>("current");
        QTest::addColumn<Admin::Options>("options");
        QTest::addColumn<Code>("code");
        QTest::addColumn<bool>("stretches");
        const Admin::Options valid{5, 4, 0x01F3};
        // The missing password block is reported first, even when the rescue-code block is also
        // missing.
        QTest::newRow("no blocks") << 0 << oldPassword << valid << Code::Type1RecordMissing << false;
        QTest::newRow("only a rescue-code block")
            << 2 << oldPassword << valid << Code::Type1RecordMissing << false;
        QTest::newRow("no rescue-code block")
            << 1 << oldPassword << valid << Code::Type2RecordMissing << false;
        // Only a wrong password gets as far as stretching; the other rows are refused before any
        // progress is posted.
        QTest::newRow("wrong current password")
            << 3 << QStringLiteral("guess") << valid << Code::IncorrectOldPassword << true;
        // A verify time of 256, a negative hint length and flags needing 17 bits are refused,
        // while 5, 4 and 0x01F3 pass.
        QTest::newRow("verify time too long")
            << 3 << oldPassword << Admin::Options{256, 4, 0x01F3} << Code::InvalidOptions << false;
        QTest::newRow("negative hint length")
            << 3 << oldPassword << Admin::Options{5, -1, 0x01F3} << Code::InvalidOptions << false;
        QTest::newRow("flags beyond 16 bits")
            << 3 << oldPassword << Admin::Options{5, 4, 0x10000} << Code::InvalidOptions << false;
    }

    void failures() {
        QFETCH(int, blocks);
        QFETCH(QString, current);
        QFETCH(Admin::Options, options);
        QFETCH(Code, code);
        QFETCH(bool, stretches);
        S4Identity identity = identity_;
        if (!(blocks & 1)) {
            identity.type1Record.reset();
        }
        if (!(blocks & 2)) {
            identity.type2Record.reset();
        }
        int progressPosts = 0;
        // Counts progress notifications so the row can tell whether stretching started.
        const auto observation = NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(precentProgressIndicatorName),
            [&progressPosts](const Notification&) { ++progressPosts; });
        try {
            (void)Admin::changePassword(identity, current, newPassword, options, jumpingClock());
            QFAIL("the change went through");
        } catch (const Admin::ChangePasswordError& error) {
            QCOMPARE(error.code(), code);
        }
        QCOMPARE(progressPosts > 0, stretches);
    }

    void damagedIterationCountCannotBeStretched() {
        S4Identity identity = identity_;
        // With an iteration count of zero the password cannot be stretched, so changePassword
        // throws even though the password is right.
        identity.type1Record->scryptIterationCount = 0;
        QVERIFY_THROWS_EXCEPTION(Admin::ChangePasswordError,
                                 (void)Admin::changePassword(identity, oldPassword, newPassword));
    }
};

QTEST_GUILESS_MAIN(AdminTest)
#include "AdminTest.moc"
