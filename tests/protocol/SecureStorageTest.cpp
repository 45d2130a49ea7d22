#include "keeping/Client.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/runtime/Logger.h"
#include "protocol/CompositionRoot.h"
#include "protocol/SecureStorageClientParameter.h"
#include "support/FixtureIdentity.h"
#include "support/TestServices.h"

#include <QTest>

using namespace signet;
using testing::FixtureIdentity;
using Cmd = SQRLClientParameter::Cmd;
using Code = SecureStorage::SecureStoreError::Code;

namespace {

const QUrl siteLink("sqrl://example.com/sqrl?nut=abc");

SecureStorage storageWith(const QString& hex) {
    return SecureStorage{ed25519key::fromString(hex)};
}

QByteArray raw(const std::optional<SQRLKey>& key) {
    return key ? key->secretKey().toUnsecuredByteArray() : QByteArray();
}

SQRLResponse replyWithFlags(quint64 tif) {
    const QByteArray text =
        "ver=1\r\nnut=n\r\ntif=" + QByteArray::number(tif, 16) + "\r\nqry=/sqrl?nut=n\r\n";
    return SQRLResponse::fromData(
        text.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool logsFrom(const LogCapture& capture, const char* category) {
    for (const LogLine& line : capture.lines()) {
        if (line.category == QLatin1String(category))
            return true;
    }
    return false;
}

} // namespace

class SecureStorageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void noDevelopedPassword();
    void developedPasswordNotHex();
    void wrongDevelopedPassword();
    void identityKeys();
    void previousKeys();
    void noPreviousBlock();
    void clientValue();
    void clientValueSukVuk_data();
    void clientValueSukVuk();
    void clientValueWithoutKeys();
    void biometricUnlockWithoutRecord();

private:
    FixtureIdentity fixture_ = FixtureIdentity::make(2);
};

void SecureStorageTest::initTestCase() {
    registerServices(Resolver::mainContainer());
    testing::useService<KeychainBackend>(std::make_shared<InMemoryKeychain>());
}

void SecureStorageTest::init() {
    QVERIFY(Client::shared().save(fixture_.identity()));
}

void SecureStorageTest::noDevelopedPassword() {
    LogCapture capture;
    const SecureStorage empty;
    QVERIFY(!empty.identityMasterKey());
    QVERIFY(!empty.identityLockKey());
    QVERIFY(capture.contains("Unable to get IMK"));
    QVERIFY(capture.contains("Unable to get ILK"));
    QVERIFY(!empty.previousIdentityUnlockKey(1));
}

void SecureStorageTest::developedPasswordNotHex() {
    LogCapture capture;
    const SecureStorage storage = storageWith(QString(64, QLatin1Char('z')));
    QVERIFY(!storage.identityMasterKey());
    QVERIFY(!logsFrom(capture, "SecureStorage"));
}

void SecureStorageTest::wrongDevelopedPassword() {
    const SecureStorage storage = storageWith(QString::fromLatin1(QByteArray(32, '\x43').toHex()));
    QVERIFY(!storage.identityMasterKey());
    QVERIFY(!storage.identityLockKey());
    QVERIFY(!storage.previousIdentityMasterKey(1));
}

void SecureStorageTest::identityKeys() {
    const SecureStorage storage = storageWith(fixture_.developedPasswordHex());
    QCOMPARE(raw(storage.identityMasterKey()), fixture_.identityMasterKey);
    QCOMPARE(raw(storage.identityLockKey()), fixture_.identityLockKey);
}

void SecureStorageTest::previousKeys() {
    const SecureStorage storage = storageWith(fixture_.developedPasswordHex());
    QCOMPARE(raw(storage.previousIdentityUnlockKey(1)), fixture_.previousUnlockKeys[0]);
    QCOMPARE(raw(storage.previousIdentityUnlockKey(2)), fixture_.previousUnlockKeys[1]);
    QVERIFY(!storage.previousIdentityUnlockKey(3));
    QVERIFY(!storage.previousIdentityUnlockKey(0));
    QVERIFY(!storage.previousIdentityUnlockKey(-1));
    QCOMPARE(raw(storage.previousIdentityMasterKey(1)), fixture_.previousMasterKey(1));
    QCOMPARE(raw(storage.previousIdentityMasterKey(2)), fixture_.previousMasterKey(2));
    QVERIFY(!storage.previousIdentityMasterKey(3));
}

void SecureStorageTest::noPreviousBlock() {
    const FixtureIdentity plain = FixtureIdentity::make(0);
    QVERIFY(Client::shared().save(plain.identity()));
    const SecureStorage storage = storageWith(plain.developedPasswordHex());
    QVERIFY(storage.identityMasterKey());
    QVERIFY(!storage.previousIdentityUnlockKey(1));
    QVERIFY(!storage.previousIdentityMasterKey(1));
}

void SecureStorageTest::clientValue() {
    const SecureStorage storage = storageWith(fixture_.developedPasswordHex());
    TransactionStructure transaction(siteLink.toString(), true);
    QCOMPARE(transaction.totalArchivedIdenties, 2);
    transaction.userRequestedMITMProtection = false;
    transaction.selectedButton = SQRLClientParameter::Btn::one;

    const SQRLClientParameter query =
        clientParameter(storage, siteLink, std::nullopt, Cmd::query, transaction);
    QCOMPARE(query.ver, QStringLiteral("1"));
    QVERIFY(query.cmd == Cmd::query);
    QCOMPARE(query.idk, FixtureIdentity::sitePublicKey(fixture_.identityMasterKey, "example.com"));
    QCOMPARE(query.pidk,
             std::optional(FixtureIdentity::sitePublicKey(fixture_.previousMasterKey(1), "example.com")));
    QCOMPARE(query.btn, std::optional(SQRLClientParameter::Btn::one));
    QVERIFY(!query.suk && !query.vuk && !query.ins && !query.pins);
    QCOMPARE(query.opt, std::optional(std::vector{SQRLClientParameter::Option::noiptest}));

    transaction.archivedIdentity = 2;
    QCOMPARE(clientParameter(storage, siteLink, std::nullopt, Cmd::query, transaction).pidk,
             std::optional(FixtureIdentity::sitePublicKey(fixture_.previousMasterKey(2), "example.com")));
    transaction.archivedIdentity = 3;
    QVERIFY(!clientParameter(storage, siteLink, std::nullopt, Cmd::query, transaction).pidk);
}

void SecureStorageTest::clientValueSukVuk_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("previousFlags");
    QTest::addColumn<bool>("sent");
    QTest::newRow("ident after current identity alone") << int(Cmd::ident) << 0x005 << false;
    QTest::newRow("ident after 0x001") << int(Cmd::ident) << 0x001 << false;
    QTest::newRow("ident after previous identity") << int(Cmd::ident) << 0x006 << true;
    QTest::newRow("ident after unknown identity") << int(Cmd::ident) << 0x004 << true;
    QTest::newRow("ident after both identities") << int(Cmd::ident) << 0x007 << true;
    QTest::newRow("ident without previous reply") << int(Cmd::ident) << -1 << false;
    QTest::newRow("query never") << int(Cmd::query) << 0x004 << false;
}

void SecureStorageTest::clientValueSukVuk() {
    QFETCH(int, command);
    QFETCH(int, previousFlags);
    QFETCH(bool, sent);
    const SecureStorage storage = storageWith(fixture_.developedPasswordHex());
    const TransactionStructure transaction(siteLink.toString(), false);
    const auto last =
        previousFlags < 0 ? std::nullopt : std::optional(replyWithFlags(quint64(previousFlags)));
    const SQRLClientParameter value = clientParameter(storage, siteLink, last, Cmd(command), transaction);
    QCOMPARE(value.suk.has_value(), sent);
    QCOMPARE(value.vuk.has_value(), sent);
    if (sent) {
        QCOMPARE(value.suk->size(), 43);
        QCOMPARE(value.vuk->size(), 43);
        QVERIFY(*value.suk != *value.vuk);
    }
}

void SecureStorageTest::clientValueWithoutKeys() {
    LogCapture capture;
    const TransactionStructure transaction(siteLink.toString(), false);
    try {
        (void)clientParameter(SecureStorage{}, siteLink, std::nullopt, Cmd::query, transaction);
        QFAIL("built a client value without keys");
    } catch (const SecureStorage::SecureStoreError& e) {
        QCOMPARE(e.code(), Code::CannnotDeriveIDK);
    }
    QVERIFY(capture.contains("Unable to derive idk (site specific public key)"));

    // A link without host has no site key.
    const SecureStorage storage = storageWith(fixture_.developedPasswordHex());
    QVERIFY_THROWS_EXCEPTION(
        SecureStorage::SecureStoreError,
        (void)clientParameter(storage, QUrl("sqrl:?nut=abc"), std::nullopt, Cmd::query, transaction));
}

void SecureStorageTest::biometricUnlockWithoutRecord() {
    QVERIFY(!Client::shared().insecureStorage().biometricEncryptedDevelopedPassword());
    LogCapture capture;
    SecureStorage storage = storageWith(fixture_.developedPasswordHex());
    storage.unlockBiometricDevelopedPassword();
    QVERIFY(capture.contains("Unable to Unpack Biometric Protected Password)"));
    QCOMPARE(storage.developedPassword->string(), fixture_.developedPasswordHex());
    SecureStorage empty;
    empty.unlockBiometricDevelopedPassword();
    QVERIFY(!empty.developedPassword);
}

QTEST_GUILESS_MAIN(SecureStorageTest)
#include "SecureStorageTest.moc"
