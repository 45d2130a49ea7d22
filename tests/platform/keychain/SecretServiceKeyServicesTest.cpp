/*
 * Exercises SecretServiceKeyServices end to end on EC P-256 key pairs. It covers generating,
 * adding, finding, reading and removing keys, refusing parameters the services cannot honor, and
 * using keys with and without a user-presence requirement. init gives each test a fresh UUID-based
 * label and installs a ScriptedUserPresence as the UserPresence service, so the tests can count
 * the prompts raised through it. cleanup removes every key a test may have stored under its labels
 * and re-registers the platform services. keyQuery and pairParameters build the attribute maps the
 * services take.
 */
#include "platform/keychain/SecretServiceKeyServices.h"
#include "platform/keychain/KeyAttributes.h"
#include "platform/presence/AuthenticationContext.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/PlatformServices.h"
#include "support/TestServices.h"

#include <QtTest>
#include <QUuid>
#include <vector>

using namespace signet;

// Lets PresenceAnswer values travel through QTest data columns and QVariant.
Q_DECLARE_METATYPE(signet::PresenceAnswer)

namespace {

// Matches keys of one class under one label; it asks for neither a reference nor attributes, so it
// suits removal and presence checks.
QVariantMap keyQuery(const QString& keyClass, const QString& label) {
    return {{KeyAttribute::itemClass, KeyAttributeValue::classKey},
            {KeyAttribute::keyClass, keyClass},
            {KeyAttribute::label, label}};
}

// A KeyAccessControl value goes under accessControl, and anything else, a KeyProtection or an
// arbitrary string, goes under accessible. Only the private half is marked permanent, and the
// public half is labelled privateLabel + ".pub". Entries in extra replace defaults of the same
// key; for example, keySizeInBits 384 replaces 256.
QVariantMap pairParameters(const QString& privateLabel, const QVariant& privateControl,
                           const QVariantMap& extra = {}) {
    QVariantMap privateAttributes{{KeyAttribute::label, privateLabel}, {KeyAttribute::isPermanent, true}};
    if (privateControl.metaType() == QMetaType::fromType<KeyAccessControl>()) {
        privateAttributes.insert(KeyAttribute::accessControl, privateControl);
    } else {
        privateAttributes.insert(KeyAttribute::accessible, privateControl);
    }
    QVariantMap parameters{
        {KeyAttribute::keyType, KeyAttributeValue::keyTypeECSECPrimeRandom},
        {KeyAttribute::keySizeInBits, 256},
        {KeyAttribute::privateKeyAttrs, privateAttributes},
        {KeyAttribute::publicKeyAttrs,
         QVariantMap{{KeyAttribute::label, privateLabel + QStringLiteral(".pub")}}},
    };
    parameters.insert(extra);
    return parameters;
}

} // namespace

class SecretServiceKeyServicesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { registerPlatformServices(Resolver::mainContainer()); }
    void init();
    void cleanup();
    void storesFindsAndRemovesKeys();
    void readsAttributesOfAKey();
    void refusesWhatCannotBeMade_data();
    void refusesWhatCannotBeMade();
    void checksPresenceBeforeUse_data();
    void checksPresenceBeforeUse();
    void usesUnprotectedKeysWithoutPrompt();
    void describesWithoutKeyBytes();

private:
    SecretServiceKeyServices services_;
    QString label_;
    std::shared_ptr<ScriptedUserPresence> presence_;
};

void SecretServiceKeyServicesTest::init() {
    // A fresh label per test keeps keys left by earlier tests or runs from matching these queries.
    label_ = QStringLiteral("test.%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    presence_ = std::make_shared<ScriptedUserPresence>();
    // Every later check of presence_->prompts() counts prompts that reached this global service
    // rather than a key's own context.
    testing::useService<UserPresence>(presence_);
}

void SecretServiceKeyServicesTest::cleanup() {
    // Statuses are ignored because each test stores a different subset of these four keys, and
    // some store none.
    for (const QString& keyClass : {KeyAttributeValue::keyClassPrivate, KeyAttributeValue::keyClassPublic}) {
        (void)services_.remove(keyQuery(keyClass, label_));
        (void)services_.remove(keyQuery(keyClass, label_ + QStringLiteral(".pub")));
    }
    // Restores the services initTestCase registered, after init replaced UserPresence.
    registerPlatformServices(Resolver::mainContainer());
}

void SecretServiceKeyServicesTest::storesFindsAndRemovesKeys() {
    KeyRef publicKey;
    KeyRef privateKey;
    // Protection alone with no access control flags, so no presence check applies to this pair.
    QCOMPARE(services_.generatePair(pairParameters(label_, KeyProtection::afterFirstUnlockThisDeviceOnly),
                                    &publicKey, &privateKey),
             KeyStatus::success);
    QVERIFY(publicKey && privateKey);
    QVERIFY(privateKey->key().samePublicKey(publicKey->key()));

    // Only the permanent half was stored.
    QVariant found;
    QVariantMap query = keyQuery(KeyAttributeValue::keyClassPrivate, label_);
    query.insert(KeyAttribute::returnRef, true);
    QCOMPARE(services_.copyMatching(query, &found), KeyStatus::success);
    const auto stored = found.value<KeyRef>();
    QVERIFY(stored && stored->keyClass() == KeyClass::Private && stored->key().hasPrivate());
    QVERIFY(stored->key().samePublicKey(publicKey->key()));
    QVariantMap publicQuery = keyQuery(KeyAttributeValue::keyClassPublic, label_);
    publicQuery.insert(KeyAttribute::returnRef, true);
    // The public half had no isPermanent attribute, so generation stored no public key under
    // label_.
    QCOMPARE(services_.copyMatching(publicQuery, &found), KeyStatus::itemNotFound);

    // Adds the public key under label_ itself; the public class found afterwards comes from the
    // referenced key, and adding the same item again must report duplicateItem.
    const QVariantMap item{{KeyAttribute::itemClass, KeyAttributeValue::classKey},
                           {KeyAttribute::label, label_},
                           {KeyAttribute::valueRef, QVariant::fromValue(publicKey)}};
    QCOMPARE(services_.add(item), KeyStatus::success);
    QCOMPARE(services_.add(item), KeyStatus::duplicateItem);
    QCOMPARE(services_.copyMatching(publicQuery, &found), KeyStatus::success);
    const auto storedPublic = found.value<KeyRef>();
    QVERIFY(storedPublic && storedPublic->keyClass() == KeyClass::Public &&
            !storedPublic->key().hasPrivate());
    // The stored copy keeps the same public point but carries no private part.
    QCOMPARE(storedPublic->key().publicPoint(), publicKey->key().publicPoint());

    // A query with an access group finds only keys stored in that group.
    QVariantMap grouped = publicQuery;
    grouped.insert(KeyAttribute::accessGroup, QStringLiteral("other.group"));
    QCOMPARE(services_.copyMatching(grouped, &found), KeyStatus::itemNotFound);

    QCOMPARE(services_.remove(keyQuery(KeyAttributeValue::keyClassPublic, label_)), KeyStatus::success);
    // A second removal finds nothing, while the private key under the same label is still found.
    QCOMPARE(services_.remove(keyQuery(KeyAttributeValue::keyClassPublic, label_)), KeyStatus::itemNotFound);
    QCOMPARE(services_.copyMatching(query, &found), KeyStatus::success);
    // A query without an item class is rejected as a parameter error rather than treated as a
    // miss.
    QCOMPARE(services_.copyMatching(QVariantMap{{KeyAttribute::label, label_}}, &found), KeyStatus::param);
}

void SecretServiceKeyServicesTest::readsAttributesOfAKey() {
    KeyRef publicKey;
    KeyRef privateKey;
    // The presence flag makes the stored access control a non-default value worth reading back.
    const KeyAccessControl control{KeyProtection::afterFirstUnlockThisDeviceOnly,
                                   AccessControlFlags::userPresence};
    QCOMPARE(
        services_.generatePair(pairParameters(label_, QVariant::fromValue(control)), &publicKey, &privateKey),
        KeyStatus::success);

    QVariant found;
    // Looks the key up by its reference alone, with no label or class, and asks for attributes
    // instead of a reference.
    const QVariantMap query{{KeyAttribute::itemClass, KeyAttributeValue::classKey},
                            {KeyAttribute::valueRef, QVariant::fromValue(privateKey)},
                            {KeyAttribute::returnAttributes, true}};
    QCOMPARE(services_.copyMatching(query, &found), KeyStatus::success);
    const QVariantMap attributes = found.toMap();
    QCOMPARE(attributes.value(KeyAttribute::label).toString(), label_);
    QCOMPARE(attributes.value(KeyAttribute::keyClass).toString(), KeyAttributeValue::keyClassPrivate);
    QCOMPARE(attributes.value(KeyAttribute::accessControl).value<KeyAccessControl>(), control);
    // Attributes never given at generation, and the reference itself, are left out of the returned
    // map.
    QVERIFY(!attributes.contains(KeyAttribute::accessGroup));
    QVERIFY(!attributes.contains(KeyAttribute::tokenID));
    QVERIFY(!attributes.contains(KeyAttribute::valueRef));

    // The public half was never stored, so it has no attributes to read.
    QVariantMap publicQuery = query;
    publicQuery.insert(KeyAttribute::valueRef, QVariant::fromValue(publicKey));
    QCOMPARE(services_.copyMatching(publicQuery, &found), KeyStatus::itemNotFound);
}

void SecretServiceKeyServicesTest::refusesWhatCannotBeMade_data() {
    QTest::addColumn<QVariant>("privateControl");
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<int>("status");
    // Secure-element requests, whether by token or by the privateKeyUsage flag, give authFailed.
    // An unknown protection string gives unsupportedAccessControl, and a 384-bit size gives param.
    const QVariant plain = KeyProtection::afterFirstUnlockThisDeviceOnly;
    QTest::newRow("secure element") << plain
                                    << QVariantMap{{KeyAttribute::tokenID,
                                                    KeyAttributeValue::tokenIDSecureEnclave}}
                                    << int(KeyStatus::authFailed);
    QTest::newRow("bound to a secure element")
        << QVariant::fromValue(
               KeyAccessControl{KeyProtection::afterFirstUnlockThisDeviceOnly,
                                AccessControlFlags::privateKeyUsage | AccessControlFlags::userPresence})
        << QVariantMap{} << int(KeyStatus::authFailed);
    QTest::newRow("unknown protection")
        << QVariant(QStringLiteral("always")) << QVariantMap{} << int(KeyStatus::unsupportedAccessControl);
    QTest::newRow("other curve") << plain << QVariantMap{{KeyAttribute::keySizeInBits, 384}}
                                 << int(KeyStatus::param);
}

void SecretServiceKeyServicesTest::refusesWhatCannotBeMade() {
    QFETCH(QVariant, privateControl);
    QFETCH(QVariantMap, extra);
    QFETCH(int, status);
    KeyRef publicKey;
    KeyRef privateKey;
    // On any refusal neither reference may be set and nothing may be stored under the label.
    QCOMPARE(services_.generatePair(pairParameters(label_, privateControl, extra), &publicKey, &privateKey),
             status);
    QVERIFY(!publicKey && !privateKey);
    QVariant found;
    QCOMPARE(services_.copyMatching(keyQuery(KeyAttributeValue::keyClassPrivate, label_), &found),
             KeyStatus::itemNotFound);
}

void SecretServiceKeyServicesTest::checksPresenceBeforeUse_data() {
    QTest::addColumn<PresenceAnswer>("answer");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<qint64>("code");
    QTest::newRow("granted") << PresenceAnswer::Granted << true << qint64(0);
    QTest::newRow("refused") << PresenceAnswer::Refused << false
                             << AuthenticationContext::kAuthenticationFailed;
    QTest::newRow("cancelled") << PresenceAnswer::Cancelled << false << AuthenticationContext::kUserCancel;
    QTest::newRow("unavailable") << PresenceAnswer::Unavailable << false
                                 << AuthenticationContext::kPasscodeNotSet;
}

void SecretServiceKeyServicesTest::checksPresenceBeforeUse() {
    QFETCH(PresenceAnswer, answer);
    QFETCH(bool, allowed);
    QFETCH(qint64, code);
    const KeyAccessControl control{KeyProtection::afterFirstUnlockThisDeviceOnly,
                                   AccessControlFlags::userPresence};
    KeyRef publicKey;
    // The private out-pointer may be null; the private half is still stored because pairParameters
    // marks it permanent, and the lookup below finds it.
    QCOMPARE(
        services_.generatePair(pairParameters(label_, QVariant::fromValue(control)), &publicKey, nullptr),
        KeyStatus::success);
    std::optional<PlatformError> error;
    // Encrypting with the public key needs no presence check, as the zero prompt count just after
    // confirms.
    const auto ciphertext =
        services_.createEncryptedData(*publicKey, KeyAlgorithm::ECIESEncryptionStandardX963SHA256AESGCM,
                                      "862304117520983618225402", &error);
    QVERIFY(ciphertext);
    QCOMPARE(presence_->prompts().size(), 0);

    // A separate scripted presence with one queued answer is wrapped in its own context and passed
    // with the lookup, so the returned key carries that context.
    auto scripted = std::make_shared<ScriptedUserPresence>();
    scripted->enqueue(answer);
    const auto context = AuthenticationContext::make(scripted);
    QVariantMap query = keyQuery(KeyAttributeValue::keyClassPrivate, label_);
    query.insert(KeyAttribute::returnRef, true);
    query.insert(KeyAttribute::operationPrompt, QStringLiteral("Decrypt Rescue Code"));
    query.insert(KeyAttribute::authenticationContext, QVariant::fromValue(context));
    QVariant found;
    QCOMPARE(services_.copyMatching(query, &found), KeyStatus::success);
    const auto privateKey = found.value<KeyRef>();
    QVERIFY(privateKey && privateKey->context() == context);

    const auto size = KeyServices::decryptedSize(KeyAlgorithm::ECIESEncryptionStandardX963SHA256AESGCM,
                                                 static_cast<std::size_t>(ciphertext->size()));
    // The 24-character plaintext gives a predicted decrypted size of exactly 24 bytes.
    QCOMPARE(size, std::size_t(24));
    // Filled with 0xAA so the check after a refusal shows that the buffer was zeroed, not merely
    // left short.
    std::vector<std::uint8_t> plain(*size, 0xAA);
    const bool decrypted = services_.createDecryptedData(
        *privateKey, KeyAlgorithm::ECIESEncryptionStandardX963SHA256AESGCM, *ciphertext, plain, &error);
    QCOMPARE(decrypted, allowed);
    // The key's own context was asked, under the prompt of the lookup.
    QCOMPARE(scripted->prompts(), QStringList{QStringLiteral("Decrypt Rescue Code")});
    QCOMPARE(presence_->prompts().size(), 0);
    if (allowed) {
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(plain.data()), 24),
                 QByteArray("862304117520983618225402"));
    } else {
        // Each refusing answer maps to its own code in the authentication domain: Refused to
        // kAuthenticationFailed, Cancelled to kUserCancel and Unavailable to kPasscodeNotSet.
        QVERIFY(error);
        QCOMPARE(error->domain(), PlatformError::kAuthenticationDomain);
        QCOMPARE(error->code(), code);
        QVERIFY(std::all_of(plain.begin(), plain.end(), [](std::uint8_t b) { return b == 0; }));
        std::uint8_t signature[128];
        std::size_t length = sizeof signature;
        // The queued answer was used by the decryption, so it is queued again; signing under the
        // same refusal must give authFailed.
        scripted->enqueue(answer);
        QCOMPARE(services_.rawSign(*privateKey, kKeyPaddingPKCS1, QByteArray(32, 'd'), signature, &length),
                 KeyStatus::authFailed);
    }
}

void SecretServiceKeyServicesTest::usesUnprotectedKeysWithoutPrompt() {
    KeyRef publicKey;
    KeyRef privateKey;
    // whenUnlocked with no access control, so every use below must run without raising any prompt.
    QCOMPARE(
        services_.generatePair(pairParameters(label_, KeyProtection::whenUnlocked), &publicKey, &privateKey),
        KeyStatus::success);
    std::optional<PlatformError> error;
    const auto signature = services_.createSignature(
        *privateKey, KeyAlgorithm::ECDSASignatureMessageX962SHA384, "signed", &error);
    QVERIFY(signature);
    QVERIFY(services_.verifySignature(*publicKey, KeyAlgorithm::ECDSASignatureMessageX962SHA384, "signed",
                                      *signature, &error));
    // A signature over different text must not verify, and the error then carries verifyFailed as
    // its code.
    QVERIFY(!services_.verifySignature(*publicKey, KeyAlgorithm::ECDSASignatureMessageX962SHA384, "other",
                                       *signature, &error));
    QVERIFY(error);
    QCOMPARE(error->code(), qint64(KeyStatus::verifyFailed));

    std::uint8_t raw[128];
    std::size_t length = sizeof raw;
    const QByteArray digest(32, 'd');
    // length goes in as the buffer capacity and comes back as the signature size, which builds
    // rawSignature below.
    QCOMPARE(services_.rawSign(*privateKey, kKeyPaddingPKCS1, digest, raw, &length), KeyStatus::success);
    const QByteArray rawSignature(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(length));
    QCOMPARE(services_.rawVerify(*publicKey, kKeyPaddingPKCS1, digest, rawSignature), KeyStatus::success);
    QCOMPARE(services_.rawVerify(*publicKey, kKeyPaddingPKCS1, QByteArray(32, 'e'), rawSignature),
             KeyStatus::verifyFailed);
    // A capacity of 8 bytes cannot hold the signature and is refused with bufferTooSmall.
    std::size_t tooShort = 8;
    QCOMPARE(services_.rawSign(*privateKey, kKeyPaddingPKCS1, digest, raw, &tooShort),
             KeyStatus::bufferTooSmall);

    // Only the public key exports, as its public point; asking for the private key's
    // representation yields nothing.
    QCOMPARE(services_.copyExternalRepresentation(*publicKey, &error), publicKey->key().publicPoint());
    QVERIFY(!services_.copyExternalRepresentation(*privateKey, &error));
    QVERIFY(presence_->prompts().isEmpty());
}

void SecretServiceKeyServicesTest::describesWithoutKeyBytes() {
    const auto key = EcKey::generate();
    QVERIFY(key);
    // A reference made straight from a generated key and never stored; the description must name
    // only its class.
    const auto ref = std::make_shared<const KeyReference>(*key, KeyClass::Private);
    const QVariantMap item{
        {KeyAttribute::itemClass, KeyAttributeValue::classKey},
        {KeyAttribute::label, QStringLiteral("a \"label\"")},
        {KeyAttribute::valueRef, QVariant::fromValue(KeyRef(ref))},
        {KeyAttribute::accessControl, QVariant::fromValue(KeyAccessControl{
                                          KeyProtection::whenUnlocked, AccessControlFlags::userPresence})},
        {KeyAttribute::authenticationContext, QVariant::fromValue(AuthenticationContext::make())},
        {QStringLiteral("bytes"), key->publicPoint()},
        {KeyAttribute::returnRef, true},
    };
    // Keys come out sorted as QVariantMap holds them, with itemClass printed as "class". Strings
    // are quoted with inner quotes escaped, references and contexts print as tags, access control
    // prints as protection and flags, and byte arrays print only as a length.
    const QString text = describeAttributes(item);
    QCOMPARE(text, QStringLiteral("{ accessControl = <AccessControl protection: whenUnlocked; flags: 0x1>; "
                                  "authenticationContext = <AuthenticationContext>; bytes = <65 bytes>; "
                                  "class = \"keys\"; label = \"a \\\"label\\\"\"; returnRef = 1; "
                                  "valueRef = <KeyReference private>; }"));
    // The first 16 hex digits of the public point must not appear anywhere in the description.
    QVERIFY(!text.contains(QString::fromLatin1(key->publicPoint().toHex().left(16))));
}

QTEST_GUILESS_MAIN(SecretServiceKeyServicesTest)
#include "SecretServiceKeyServicesTest.moc"
