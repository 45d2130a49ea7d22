/*
 * Tests when `S4Type1Unlock::unlock` holds the developed password in secure storage and when it
 * also writes a presence-protected record of it into insecure storage. init clears the raw
 * accounts and resets both storages, so each test starts with no held password and no record.
 * Expected keys come from stretching the block's salt and iteration count with EnScrypt. Counting
 * progress notifications during an unlock shows whether any stretching ran.
 */
#include "keeping/KeepingServices.h"
#include "platform/runtime/PlatformServices.h"
#include "support/KeepingTestSupport.h"
#include "support/TestServices.h"

#include "identity/ProgressIndicator.h"
#include "keeping/Client.h"
#include "keeping/S4Type1Unlock.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/Logger.h"
#include "platform/runtime/NotificationCenter.h"

#include <QtTest>

using namespace signet;
using namespace signet::testing;

namespace {

// The password every `block_` is made with.
const QString password = QStringLiteral("correct horse");

// The developed password of a block, stretched here the way the unlock does it.
ed25519key developedPasswordOf(const S4Type1Record& record, const QString& text) {
    const auto key =
        EnScrypt::forIterations(static_cast<int>(record.scryptIterationCount), SecureBytes::fromUtf8(text),
                                record.scryptRandomSalt.bytes(), 512, 256, 1);
    Q_ASSERT(key);
    return ed25519key(key->view());
}

// Gives nothing both when there is no secure storage and when the storage holds no developed
// password.
std::optional<ed25519key> held() {
    const auto storage = Client::shared().secureStorage();
    return storage ? storage->developedPassword : std::nullopt;
}

// Writes into the optional storage without checking it; init always sets an empty `SecureStorage`
// before any test can call this.
void hold(const ed25519key& key) {
    Client::shared().modifySecureStorage(
        [&key](std::optional<SecureStorage>& storage) { storage->developedPassword = key; });
}

} // namespace

class S4Type1UnlockTest : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<ScriptedUserPresence> presence_;
    // Built once per test object from `password`, so every test uses the same block.
    S4Type1Record block_ = passwordBlock(password);

    // Counts the progress notifications posted while `work` runs; a count of zero means the unlock
    // did no stretching.
    int progressPostsDuring(const std::function<void()>& work) {
        int posts = 0;
        const auto observation = NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(precentProgressIndicatorName), [&posts](const Notification&) { ++posts; });
        work();
        return posts;
    }

    std::shared_ptr<TestServiceKeychain> keychain_;

private Q_SLOTS:
    void initTestCase() {
        registerPlatformServices(Resolver::mainContainer());
        registerKeepingServices(Resolver::mainContainer());
        keychain_ = TestServiceKeychain::install();
    }
    void cleanupTestCase() { keychain_->removeWritten(); }

    void init() {
        presence_ = std::make_shared<ScriptedUserPresence>();
        testing::useService<UserPresence>(presence_);
        removeAccounts({InsecureStorage::identitiesAccount, InsecureStorage::biometricDataAccount,
                        InsecureStorage::biometricKeyAccount});
        Client::shared().setInsecureStorage(InsecureStorage::empty());
        Client::shared().setSecureStorage(SecureStorage{});
    }

    // With the right key already held, an empty password unlocks with no progress posts. Even with
    // caching on, no biometric record is written.
    void heldDevelopedPasswordOpensWithoutStretching() {
        hold(developedPasswordOf(block_, password));
        bool unlocked = false;
        QCOMPARE(progressPostsDuring([&] { unlocked = S4Type1Unlock::unlock(block_, QString(), true); }), 0);
        QVERIFY(unlocked);
        QVERIFY(!Client::shared().insecureStorage().biometricEncryptedDevelopedPassword());
    }

    // A held key from another block must not open this one: the wrong password still fails, and
    // the right one still unlocks.
    void heldPasswordOfAnotherBlockDoesNotUnlock() {
        const S4Type1Record other = passwordBlock(QStringLiteral("other"));
        hold(developedPasswordOf(other, QStringLiteral("other")));
        QVERIFY(!S4Type1Unlock::unlock(block_, QStringLiteral("wrong"), false));
        QVERIFY(S4Type1Unlock::unlock(block_, password, false));
    }

    // With caching on, the key is held and a record is written to the raw data account. Each
    // `developedPassword` call on the record asks for presence again: Granted gives the key, while
    // Refused and Cancelled give nothing.
    void unlockWithCachingKeepsTheDevelopedPassword() {
        QVERIFY(S4Type1Unlock::unlock(block_, password, true));
        const ed25519key expected = developedPasswordOf(block_, password);
        QCOMPARE(held(), std::optional(expected));

        const auto record = Client::shared().insecureStorage().biometricEncryptedDevelopedPassword();
        QVERIFY(record);
        QVERIFY(rawStore().getString(QString::fromLatin1(InsecureStorage::biometricDataAccount)));
        presence_->enqueue(PresenceAnswer::Granted);
        QCOMPARE(record->developedPassword(), std::optional(expected));
        presence_->enqueue(PresenceAnswer::Refused);
        QCOMPARE(record->developedPassword(), std::nullopt);
        presence_->enqueue(PresenceAnswer::Cancelled);
        QCOMPARE(record->developedPassword(), std::nullopt);
    }

    // An iteration count of -1 means the block's own count is kept; the zero row fails even with
    // the right password.
    void failedUnlockChangesNothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("iterations");
        QTest::newRow("wrong password") << QStringLiteral("incorrect horse") << qint64(-1);
        QTest::newRow("empty password") << QString() << qint64(-1);
        QTest::newRow("no iterations") << password << qint64(0);
    }

    void failedUnlockChangesNothing() {
        QFETCH(QString, typed);
        QFETCH(qint64, iterations);
        S4Type1Record block = block_;
        if (iterations >= 0) {
            block.scryptIterationCount = iterations;
        }
        // Each failure leaves neither a held password nor a record, even with caching requested.
        QVERIFY(!S4Type1Unlock::unlock(block, typed, true));
        QCOMPARE(held(), std::nullopt);
        QVERIFY(!Client::shared().insecureStorage().biometricEncryptedDevelopedPassword());
    }

    void withoutCachingNothingIsKept() {
        QVERIFY(S4Type1Unlock::unlock(block_, password, false));
        QCOMPARE(held(), std::nullopt);
        QVERIFY(!Client::shared().insecureStorage().biometricEncryptedDevelopedPassword());
    }

    // Without presence, the unlock still succeeds. Only the failure message is logged, and no
    // record or key item is written under `biometricKeyAccount`.
    void withoutPresenceNoRecordIsMade() {
        presence_->setAvailable(false);
        LogCapture capture;
        QVERIFY(S4Type1Unlock::unlock(block_, password, true));
        QVERIFY(capture.contains(QStringLiteral("Unable to Cache Developed Password in Keychain")));
        QVERIFY(!capture.contains(QStringLiteral("Successfully Cached Developed Password in Keychain")));
        QVERIFY(!Client::shared().insecureStorage().biometricEncryptedDevelopedPassword());
        QVERIFY(!KeychainBackend::shared()->find(ZyKeychain::bundleIdentifier(),
                                                 QString::fromLatin1(InsecureStorage::biometricKeyAccount)));
        // The unlock itself still holds the developed password for this login.
        QCOMPARE(held(), std::optional(developedPasswordOf(block_, password)));
    }

    // Saving an identity drops the held developed password and makes the saved identity the
    // default.
    void savingAnIdentityForgetsTheHeldPassword() {
        hold(developedPasswordOf(block_, password));
        QVERIFY(Client::shared().save(identityWith(QStringLiteral("SAVED"), block_)));
        QCOMPARE(held(), std::nullopt);
        QCOMPARE(Client::shared().insecureStorage().defaultIdentity()->uuid, QStringLiteral("SAVED"));
    }

    // Creating a block with caching on writes a record whose key equals the key stretched from the
    // created block and the password.
    void creatingABlockWithCachingKeepsARecord() {
        const auto created =
            S4Type1Record::create(ByteView(randomBytes(32)), password, true, nullptr, jumpingClock());
        QVERIFY(created);
        const auto record = Client::shared().insecureStorage().biometricEncryptedDevelopedPassword();
        QVERIFY(record);
        QCOMPARE(record->developedPassword(), std::optional(developedPasswordOf(*created, password)));
    }
};

QTEST_GUILESS_MAIN(S4Type1UnlockTest)
#include "S4Type1UnlockTest.moc"
