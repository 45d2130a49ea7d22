/*
 * Checks the biometric-sealed record of a developed password against a test keychain and a
 * scripted presence prompt. One record is created lazily on first use and shared by the early
 * tests. Each test gets a fresh ScriptedUserPresence from init, while the keychain key that record
 * was sealed under stays in place across tests. Cases cover the fixed authenticated header bytes,
 * field values outside their widths, the format's constant values, opening after granted, refused
 * or cancelled prompts, header tampering, and JSON round trips with missing or wrongly typed keys.
 * Qt runs the slots in declaration order, and the last two tests depend on that order.
 */
#include "keeping/KeepingServices.h"
#include "platform/runtime/PlatformServices.h"
#include "support/KeepingTestSupport.h"
#include "support/TestServices.h"

#include "identity/KeyedDecodingError.h"
#include "identity/ProgressIndicator.h"
#include "keeping/BiometricEncryptedDevelopedPassword.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/NotificationCenter.h"

#include <QJsonObject>
#include <QtTest>

using namespace signet;
using namespace signet::testing;

namespace {

// The fixed 32-byte secret that every test seals and expects back; newRecordHasTheFormatsValues
// also checks that its string form never appears as the encrypted key.
ed25519key developedPassword() {
    return ed25519key(
        ByteView(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f")));
}

// The key item as stored, read past its presence check.
std::optional<KeychainItem> storedKey() {
    // Looked up directly in the backend under the bundle identifier and the record's key account,
    // so tests can compare the raw stored key before and after a call.
    return KeychainBackend::shared()->find(
        ZyKeychain::bundleIdentifier(), QString::fromLatin1(BiometricEncryptedDevelopedPassword::keyAccount));
}

} // namespace

class BiometricEncryptedDevelopedPasswordTest : public QObject {
    Q_OBJECT

private:
    // Replaced in init before every test, so queued answers and recorded prompts never carry over
    // from one test to the next.
    std::shared_ptr<ScriptedUserPresence> presence_;
    // One real record (a 1-second stretching) serves the opening cases.
    std::optional<BiometricEncryptedDevelopedPassword> record_;

    // Creates the record on the first call only; later tests reuse it and open against the
    // keychain key that this creation wrote. Q_ASSERT stops here if creation failed, because every
    // case that depends on the record would be meaningless.
    const BiometricEncryptedDevelopedPassword& record() {
        if (!record_) {
            record_ = BiometricEncryptedDevelopedPassword::create(developedPassword());
        }
        Q_ASSERT(record_);
        return *record_;
    }

    // Installed once for the whole run; cleanupTestCase removes what was written through it.
    std::shared_ptr<TestServiceKeychain> keychain_;

private Q_SLOTS:
    void init() {
        presence_ = std::make_shared<ScriptedUserPresence>();
        testing::useService<UserPresence>(presence_);
    }

    void initTestCase() {
        registerPlatformServices(Resolver::mainContainer());
        registerKeepingServices(Resolver::mainContainer());
        keychain_ = TestServiceKeychain::install();
        // Clears any key item left over from an earlier run, so the first create starts from an
        // empty account.
        removeAccounts({BiometricEncryptedDevelopedPassword::keyAccount});
    }
    void cleanupTestCase() { keychain_->removeWritten(); }

    void authenticatedBytesOfAKnownRecord() {
        // Only the salt and the count are set; every other field keeps its default, so the
        // expected bytes also pin those defaults.
        BiometricEncryptedDevelopedPassword known;
        known.scryptRandomSalt =
            AESGCMAuthTag(ByteView(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")));
        known.scryptIterationCount = 100;
        QCOMPARE(known.aad(), std::optional<QByteArray>(QByteArray::fromHex(
                                  "4d0033a4c60d000102030405060708090a0b0c0d0e0f0964000000")));
    }

    void fieldsOutsideTheirWidthsGiveNoAuthenticatedBytes_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<qint64>("value");
        // Each value sits just outside its field's range: 65536 is 2^16, 256 is 2^8, 4294967296 is
        // 2^32, and -1 lies below zero.
        QTest::newRow("length") << "length" << qint64(65536);
        QTest::newRow("type") << "type" << qint64(-1);
        QTest::newRow("log N") << "scryptLogNFactor" << qint64(256);
        QTest::newRow("count above u32") << "scryptIterationCount" << qint64(4294967296);
        QTest::newRow("negative count") << "scryptIterationCount" << qint64(-1);
    }

    void fieldsOutsideTheirWidthsGiveNoAuthenticatedBytes() {
        QFETCH(QString, field);
        QFETCH(qint64, value);
        QJsonObject json = record().toJson();
        json.insert(field, value);
        // fromJson takes these values without throwing, yet aad() gives no bytes and
        // developedPassword() gives nothing.
        const auto changed = BiometricEncryptedDevelopedPassword::fromJson(json);
        QCOMPARE(changed.aad(), std::nullopt);
        presence_->clearPrompts();
        QCOMPARE(changed.developedPassword(), std::nullopt);
    }

    void newRecordHasTheFormatsValues() {
        const auto& made = record();
        QCOMPARE(made.length, qint64(77));
        QCOMPARE(made.type, qint64(231121971));
        QCOMPARE(made.scryptLogNFactor, qint64(9));
        // The count is not a fixed value of the format, so only its lower bound is checked.
        QVERIFY(made.scryptIterationCount >= 1);
        QCOMPARE(made.encryptedKey.string().size(), 64);
        // The encrypted key must differ from the secret's own string form, so the secret is not
        // kept in the record in clear.
        QVERIFY(made.encryptedKey.string() != developedPassword().string());
        // The record key lives in the keychain behind presence, not in the record.
        const auto key = storedKey();
        QVERIFY(key);
        QCOMPARE(key->value.size(), 64);
        QVERIFY(key->attributes.requiresUserPresence);
        QCOMPARE(key->attributes.accessibility, KeychainAccessibility::WhenUnlockedThisDeviceOnly);
        QVERIFY(!key->attributes.synchronizable);
    }

    void opensAfterAGrantedPrompt() {
        const auto& made = record();
        presence_->clearPrompts();
        // With nothing queued, the scripted presence grants the prompt, and exactly one prompt
        // with this text is shown.
        QCOMPARE(made.developedPassword(), std::optional(developedPassword()));
        QCOMPARE(
            presence_->prompts(),
            QStringList{QStringLiteral("Authenticate to use identity SQRLBiometricProtectedPasswordKey")});
    }

    void refusedOrCancelledPromptGivesNothing_data() {
        QTest::addColumn<PresenceAnswer>("answer");
        QTest::newRow("refused") << PresenceAnswer::Refused;
        QTest::newRow("cancelled") << PresenceAnswer::Cancelled;
    }

    void refusedOrCancelledPromptGivesNothing() {
        QFETCH(PresenceAnswer, answer);
        const auto& made = record();
        presence_->enqueue(answer);
        int progressPosts = 0;
        // Counts progress notifications posted during the open; a count of zero shows that the
        // refusal ends the call before any progress is reported.
        const auto observation = NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(precentProgressIndicatorName),
            [&progressPosts](const Notification&) { ++progressPosts; });
        QCOMPARE(made.developedPassword(), std::nullopt);
        QCOMPARE(progressPosts, 0);
    }

    void changedHeaderDoesNotOpen_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("length") << "length" << QJsonValue(76);
        QTest::newRow("type") << "type" << QJsonValue(1);
        QTest::newRow("log N") << "scryptLogNFactor" << QJsonValue(10);
        // The salt is written in the JSON form the record uses for it, an object with a string
        // member, here holding a different value.
        QTest::newRow("salt") << "scryptRandomSalt"
                              << QJsonValue(QJsonObject{{"string", "ffffffffffffffffffffffffffffffff"}});
    }

    void changedHeaderDoesNotOpen() {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QJsonObject json = record().toJson();
        json.insert(field, value);
        // Changing any one of these header fields makes the open give nothing, rather than a
        // different key.
        QCOMPARE(BiometricEncryptedDevelopedPassword::fromJson(json).developedPassword(), std::nullopt);
    }

    void keyedRecordRoundTripsAndNeedsEveryKey() {
        const QJsonObject json = record().toJson();
        // Eight keys make up the stored form; removing any one of them must throw rather than fall
        // back to a default.
        QCOMPARE(json.keys().size(), 8);
        QCOMPARE(BiometricEncryptedDevelopedPassword::fromJson(json), record());
        for (const QString& key : json.keys()) {
            QJsonObject lacking = json;
            lacking.remove(key);
            QVERIFY_THROWS_EXCEPTION(KeyedDecodingError,
                                     (void)BiometricEncryptedDevelopedPassword::fromJson(lacking));
        }
        // Numbers beyond 64 bits are refused before any conversion to an integer.
        for (const QJsonValue& wrong :
             {QJsonValue(QStringLiteral("12")), QJsonValue(1e300), QJsonValue(-9.3e18), QJsonValue(2.5)}) {
            // A string, 1e300, -9.3e18 (below the signed 64-bit minimum of about -9.22e18) and 2.5
            // (not a whole number) each make decoding throw.
            QJsonObject wrongKind = json;
            wrongKind.insert(QStringLiteral("scryptIterationCount"), wrong);
            QVERIFY_THROWS_EXCEPTION(KeyedDecodingError,
                                     (void)BiometricEncryptedDevelopedPassword::fromJson(wrongKind));
        }
    }

    void zeroIterationsGiveNothing() {
        QJsonObject json = record().toJson();
        json.insert(QStringLiteral("scryptIterationCount"), 0);
        // A count of zero decodes without error but cannot open.
        QCOMPARE(BiometricEncryptedDevelopedPassword::fromJson(json).developedPassword(), std::nullopt);
    }

    void noRecordWithoutPresence() {
        const auto keyBefore = storedKey();
        // Relies on earlier tests having already created the shared record's key.
        QVERIFY(keyBefore);
        // With presence unavailable, create must give nothing.
        presence_->setAvailable(false);
        QCOMPARE(BiometricEncryptedDevelopedPassword::create(developedPassword(), nullptr, jumpingClock()),
                 std::nullopt);
        // The stored key bytes match the earlier ones, so a failed create wrote nothing to the
        // keychain.
        QCOMPARE(storedKey()->value, keyBefore->value);
    }

    // Last: it replaces the key the shared record was sealed under.
    void aNewerRecordRetiresTheOlder() {
        // Copied before the newer record is made, because creating it replaces the keychain key
        // that this older record was sealed under.
        const BiometricEncryptedDevelopedPassword older = record();
        const auto newer =
            BiometricEncryptedDevelopedPassword::create(developedPassword(), nullptr, jumpingClock());
        QVERIFY(newer);
        // The older record can no longer open, while the newer one gives back the same secret.
        QCOMPARE(older.developedPassword(), std::nullopt);
        QCOMPARE(newer->developedPassword(), std::optional(developedPassword()));
    }
};

QTEST_GUILESS_MAIN(BiometricEncryptedDevelopedPasswordTest)
#include "BiometricEncryptedDevelopedPasswordTest.moc"
