/*
 * Tests how InsecureStorage keeps its identity list and biometric password record in the keychain,
 * reading and writing the raw items directly to see what the storage leaves there. Before each
 * test, init clears the four accounts and installs a fresh ScriptedUserPresence. Constructing a
 * storage loads the list and writes it back, save puts an identity at the front and drops both
 * biometric items, and replace keeps the replaced identity's position. A locked keyring at load
 * time leaves a load error, and writes fail until, after the unlock, a save or retryLoad reads the
 * stored list and merges it behind what was added in memory.
 */
#include "keeping/KeepingServices.h"
#include "platform/runtime/PlatformServices.h"
#include "support/KeepingTestSupport.h"
#include "support/TestServices.h"

#include "keeping/InsecureStorage.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/Logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace signet;
using namespace signet::testing;

namespace {

QString account(const char* name) {
    return QString::fromLatin1(name);
}

// Reads the raw item under that account; an absent item gives an empty optional.
std::optional<QString> item(const char* name) {
    return rawStore().getString(account(name));
}

// Identity uuids as the storage holds them in memory, in list order.
QStringList uuids(const InsecureStorage& storage) {
    QStringList out;
    for (const auto& identity : storage.identities()) {
        out << identity.uuid;
    }
    return out;
}

// Identity uuids as written in the keychain; a missing item gives an empty list, and text that is
// not a JSON array yields none either.
QStringList storedUuids() {
    QStringList out;
    const auto text = item(InsecureStorage::identitiesAccount);
    if (!text) {
        return out;
    }
    for (const auto& value : QJsonDocument::fromJson(text->toUtf8()).array()) {
        out << value.toObject().value(QStringLiteral("uuid")).toString();
    }
    return out;
}

// Writes the list straight to the keychain without going through InsecureStorage, using
// synchronizable(true) as every test here does for the identity list.
void storeList(const QStringList& uuids) {
    QJsonArray list;
    for (const QString& uuid : uuids) {
        list.append(identityWith(uuid).toJson());
    }
    rawStore().synchronizable(true).set(QString::fromUtf8(QJsonDocument(list).toJson()),
                                        account(InsecureStorage::identitiesAccount));
}

// Puts both biometric items in place; their contents are never parsed, since tests only check
// whether the items still exist.
void putBiometricItems() {
    rawStore().set(QStringLiteral("{}"), account(InsecureStorage::biometricDataAccount));
    rawStore().set(QStringLiteral("00"), account(InsecureStorage::biometricKeyAccount));
}

} // namespace

class InsecureStorageTest : public QObject {
    Q_OBJECT

    std::shared_ptr<TestServiceKeychain> keychain_;

private Q_SLOTS:
    // The services are registered before the test keychain is installed; the install happens once,
    // and the items it wrote are removed after the last test.
    void initTestCase() {
        registerPlatformServices(Resolver::mainContainer());
        registerKeepingServices(Resolver::mainContainer());
        keychain_ = TestServiceKeychain::install();
    }
    void cleanupTestCase() { keychain_->removeWritten(); }

    void init() {
        testing::useService<UserPresence>(std::make_shared<ScriptedUserPresence>());
        // Clears every account the storage uses, so no test sees items left by another.
        removeAccounts({InsecureStorage::identitiesAccount, InsecureStorage::unreadableIdentitiesAccount,
                        InsecureStorage::biometricDataAccount, InsecureStorage::biometricKeyAccount});
    }

    void nothingStoredGivesEmptyListAndWritesNothing() {
        // The capture must exist before the storage is built, since loading is what produces the
        // log line.
        LogCapture capture;
        const InsecureStorage storage;
        QVERIFY(storage.identities().empty());
        QVERIFY(!storage.biometricEncryptedDevelopedPassword());
        QCOMPARE(storage.defaultIdentity(), std::nullopt);
        QVERIFY(capture.contains(QStringLiteral("There is no Default Identity")));
        // Loading from an empty keychain must not create the list item.
        QCOMPARE(item(InsecureStorage::identitiesAccount), std::nullopt);
    }

    void listRoundTripsThroughTheKeychain() {
        InsecureStorage storage = InsecureStorage::empty();
        QVERIFY(storage.save(identityWith(QStringLiteral("FIRST"), passwordBlock(QStringLiteral("pw")))));
        QVERIFY(storage.save(identityWith(QStringLiteral("SECOND"))));
        // Each save goes to the front, so the later identity is listed first.
        QCOMPARE(storedUuids(), (QStringList{QStringLiteral("SECOND"), QStringLiteral("FIRST")}));

        // The capture starts after both saves, so its saving line comes from constructing the
        // loaded storage, which writes the list back.
        LogCapture capture;
        const InsecureStorage loaded;
        QCOMPARE(uuids(loaded), (QStringList{QStringLiteral("SECOND"), QStringLiteral("FIRST")}));
        QCOMPARE(loaded.identities().at(1).type1Record, storage.identities().at(1).type1Record);
        QVERIFY(capture.contains(QStringLiteral("2 Identities Loaded from Keychain")));
        QVERIFY(capture.contains(QStringLiteral("Saving 2 Identities to Keychain")));
        // The default identity is the first entry of the list.
        QCOMPARE(loaded.defaultIdentity()->uuid, QStringLiteral("SECOND"));
    }

    void emptyArrayIsLoadedAndWrittenBack() {
        rawStore().synchronizable(true).set(QStringLiteral("[]"),
                                            account(InsecureStorage::identitiesAccount));
        LogCapture capture;
        const InsecureStorage storage;
        QVERIFY(storage.identities().empty());
        QVERIFY(capture.contains(QStringLiteral("0 Identities Loaded from Keychain")));
        QVERIFY(capture.contains(QStringLiteral("Saving 0 Identities to Keychain")));
        // An empty array reads as no identities and is written back unchanged as "[]".
        QCOMPARE(item(InsecureStorage::identitiesAccount), std::optional<QString>(QStringLiteral("[]")));
    }

    void saveComesFirstAndDropsBothBiometricItems() {
        InsecureStorage storage = InsecureStorage::empty();
        const S4Identity identity = identityWith(QStringLiteral("SAME"));
        QVERIFY(storage.save(identity));
        putBiometricItems();
        QVERIFY(storage.save(identity));
        // Saving the same identity twice stores it twice; nothing is merged by uuid.
        QCOMPARE(storedUuids(), (QStringList{QStringLiteral("SAME"), QStringLiteral("SAME")}));
        // Any save, even of an identity already present, removes both biometric items.
        QCOMPARE(item(InsecureStorage::biometricDataAccount), std::nullopt);
        QCOMPARE(item(InsecureStorage::biometricKeyAccount), std::nullopt);
    }

    void assigningAnEmptyListLeavesBiometricItems() {
        InsecureStorage storage = InsecureStorage::empty();
        QVERIFY(storage.save(identityWith(QStringLiteral("A"))));
        putBiometricItems();
        // Unlike save, assigning the list, even an empty one, leaves both biometric items in
        // place.
        QVERIFY(storage.setIdentities({}));
        QCOMPARE(item(InsecureStorage::identitiesAccount), std::optional<QString>(QStringLiteral("[]")));
        QVERIFY(item(InsecureStorage::biometricDataAccount));
        QVERIFY(item(InsecureStorage::biometricKeyAccount));
    }

    void replaceKeepsThePosition() {
        InsecureStorage storage = InsecureStorage::empty();
        QVERIFY(storage.save(identityWith(QStringLiteral("OLDER"))));
        QVERIFY(storage.save(identityWith(QStringLiteral("BEFORE"))));
        putBiometricItems();
        QVERIFY(
            storage.replace(identityWith(QStringLiteral("BEFORE")), identityWith(QStringLiteral("AFTER"))));
        // The replacement sits where BEFORE was, at the front, and the biometric key is dropped
        // just as a save drops it.
        QCOMPARE(storedUuids(), (QStringList{QStringLiteral("AFTER"), QStringLiteral("OLDER")}));
        QCOMPARE(item(InsecureStorage::biometricKeyAccount), std::nullopt);
        // One that is not stored comes first, as a save would put it.
        QVERIFY(storage.replace(identityWith(QStringLiteral("GONE")), identityWith(QStringLiteral("NEW"))));
        QCOMPARE(storedUuids(),
                 (QStringList{QStringLiteral("NEW"), QStringLiteral("AFTER"), QStringLiteral("OLDER")}));
    }

    void unreadableListSurvivesASave_data() {
        // Four stored texts the storage cannot read as a list of identities: broken JSON, an
        // object, an array of numbers, and an identity without a uuid.
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << QStringLiteral("[{\"uuid\":");
        QTest::newRow("an object") << QStringLiteral("{\"uuid\":\"X\"}");
        QTest::newRow("numbers") << QStringLiteral("[1,2]");
        QTest::newRow("identity without uuid") << QStringLiteral("[{\"name\":\"X\"}]");
    }

    void unreadableListSurvivesASave() {
        QFETCH(QString, stored);
        rawStore().synchronizable(true).set(stored, account(InsecureStorage::identitiesAccount));
        LogCapture capture;
        InsecureStorage storage;
        QVERIFY(storage.identities().empty());
        bool errorLogged = false;
        // At least one error-level line must come from a category ending in InsecureStorage.
        for (const auto& line : capture.lines()) {
            errorLogged = errorLogged || (line.level == LogLevel::Error &&
                                          line.category.endsWith(QStringLiteral("InsecureStorage")));
        }
        QVERIFY(errorLogged);
        QVERIFY(storage.save(identityWith(QStringLiteral("NEW"))));
        // The save writes a list holding only the new identity, while the unreadable text is moved
        // unchanged to its own account.
        QCOMPARE(storedUuids(), QStringList{QStringLiteral("NEW")});
        QCOMPARE(item(InsecureStorage::unreadableIdentitiesAccount), std::optional<QString>(stored));
    }

    void writeToLockedKeyringIsReported() {
        InsecureStorage storage = InsecureStorage::empty();
        // The keyring is unlocked right after the call and before any check, because a failed
        // QVERIFY returns early and would leave it locked for the tests that follow.
        QVERIFY(keyring::lock());
        LogCapture capture;
        const bool saved = storage.save(identityWith(QStringLiteral("LOCKED")));
        QVERIFY(keyring::unlock());
        QVERIFY(!saved);
        bool logged = false;
        for (const auto& line : capture.lines()) {
            // Only the message prefix is matched.
            logged = logged || line.message.startsWith(QStringLiteral("error Saving Identities "));
        }
        QVERIFY(logged);
        // Memory keeps the new list; the keychain has none.
        QCOMPARE(uuids(storage), QStringList{QStringLiteral("LOCKED")});
        QCOMPARE(item(InsecureStorage::identitiesAccount), std::nullopt);
    }

    void listUnreadWhileLockedIsKept() {
        // Started while the keyring is locked: one save fails, the next (after the unlock) succeeds.
        storeList({QStringLiteral("A")});
        // Same order as above: the unlock comes before every check so a failure cannot leave the
        // keyring locked.
        QVERIFY(keyring::lock());
        InsecureStorage storage;
        // The failed read during construction is kept as a load error with the Locked code.
        const std::optional<KeychainError> errorAtStart = storage.loadError();
        const bool savedWhileLocked = storage.save(identityWith(QStringLiteral("B")));
        QVERIFY(keyring::unlock());
        QVERIFY(errorAtStart);
        QCOMPARE(errorAtStart->code(), KeychainErrorCode::Locked);
        QVERIFY(!savedWhileLocked);
        // While the load error stands, the failed save leaves the stored list as it was.
        QCOMPARE(storedUuids(), QStringList{QStringLiteral("A")});

        // After the unlock, this save reads the stored list first: the two identities added in
        // memory come before the stored A, and the load error is cleared.
        QVERIFY(storage.save(identityWith(QStringLiteral("C"))));
        QVERIFY(!storage.loadError());
        const QStringList expected{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")};
        QCOMPARE(storedUuids(), expected);
        QCOMPARE(uuids(storage), expected);
    }

    void unreadListIsNeverWrittenOver() {
        storeList({QStringLiteral("A"), QStringLiteral("Z")});
        QVERIFY(keyring::lock());
        InsecureStorage storage;
        // With the stored list still unread, emptying it, replacing in it and retrying the load
        // all fail.
        const bool emptied = storage.setIdentities({});
        const bool replaced =
            storage.replace(identityWith(QStringLiteral("A")), identityWith(QStringLiteral("A2")));
        const bool retried = storage.retryLoad();
        QVERIFY(keyring::unlock());
        QVERIFY(!emptied);
        QVERIFY(!replaced);
        QVERIFY(!retried);
        QVERIFY(storage.loadError());
        // Neither the empty assignment nor the replacement reached the keychain.
        QCOMPARE(storedUuids(), (QStringList{QStringLiteral("A"), QStringLiteral("Z")}));

        // Read at last: what was added while locked comes first, every stored identity follows.
        QVERIFY(storage.retryLoad());
        QVERIFY(!storage.loadError());
        // A was not in the unread in-memory list, so its replacement A2 went to the front and the
        // stored A and Z follow it.
        const QStringList expected{QStringLiteral("A2"), QStringLiteral("A"), QStringLiteral("Z")};
        QCOMPARE(uuids(storage), expected);
        QCOMPARE(storedUuids(), expected);
        // From now on the list is the stored one: a replacement takes the place of its identity.
        QVERIFY(storage.replace(identityWith(QStringLiteral("Z")), identityWith(QStringLiteral("Z2"))));
        QCOMPARE(storedUuids(),
                 (QStringList{QStringLiteral("A2"), QStringLiteral("A"), QStringLiteral("Z2")}));
    }

    void biometricRecordRoundTrips() {
        BiometricEncryptedDevelopedPassword record;
        // Random fields of 12, 16, 32 and 16 bytes and a fixed count; the loaded record must
        // compare equal to this one.
        record.aesgcmIV = AESGCMIV(ByteView(randomBytes(12)));
        record.scryptRandomSalt = AESGCMAuthTag(ByteView(randomBytes(16)));
        record.scryptIterationCount = 42;
        record.encryptedKey = ed25519key(ByteView(randomBytes(32)));
        record.verificationTag = AESGCMAuthTag(ByteView(randomBytes(16)));
        InsecureStorage storage = InsecureStorage::empty();
        QVERIFY(storage.setBiometricEncryptedDevelopedPassword(record));

        LogCapture capture;
        const InsecureStorage loaded;
        // A storage built after the write loads the record and logs that it did.
        QCOMPARE(loaded.biometricEncryptedDevelopedPassword(), std::optional(record));
        QVERIFY(capture.contains(QStringLiteral("Biometric Protected Password Loaded from Keychain")));
    }

    void biometricRecordLackingAKeyIsIgnored() {
        // A record with only these two fields lacks the key data, so it must be ignored.
        rawStore().set(QStringLiteral(R"({"length":77,"type":231121971})"),
                       account(InsecureStorage::biometricDataAccount));
        LogCapture capture;
        const InsecureStorage loaded;
        QVERIFY(!loaded.biometricEncryptedDevelopedPassword());
        QVERIFY(!capture.contains(QStringLiteral("Biometric Protected Password Loaded from Keychain")));
        // Ignoring it is quiet: no line in the capture is at error level.
        for (const auto& line : capture.lines()) {
            QVERIFY(line.level != LogLevel::Error);
        }
        // The unusable record is left in the keychain, not removed.
        QVERIFY(item(InsecureStorage::biometricDataAccount));
    }
};

QTEST_GUILESS_MAIN(InsecureStorageTest)
#include "InsecureStorageTest.moc"
