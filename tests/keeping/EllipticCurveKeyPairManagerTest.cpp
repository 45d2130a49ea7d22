/*
 * Checks the elliptic-curve key pair manager against real secret-service key services, wrapped so
 * a test can script failures: queued add statuses, a verify that fails without an error, and
 * replacement public key bytes. init gives each test a unique label, fresh scripted services and
 * presence, and a logger whose lines begin with the key-service call name. calls() reduces those
 * lines to a list, so tests can assert exactly which lookups, generations, adds and deletions took
 * place. cleanup deletes the test's pair and puts back the services saved in initTestCase.
 */
#include "keeping/EllipticCurveKeyPairManager.h"
#include "keeping/EllipticCurveKeyPair.h"
#include "keeping/EllipticCurveKeyPairError.h"
#include "keeping/KeepingServices.h"
#include "platform/keychain/KeyAttributes.h"
#include "platform/keychain/SecretServiceKeyServices.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/PlatformServices.h"
#include "support/StdoutCapture.h"
#include "support/TestServices.h"

#include <deque>
#include <QtTest>
#include <QUuid>
#include <thread>

using namespace signet;
using namespace signet::EllipticCurveKeyPair;
using signet::testing::StdoutCapture;

namespace {

// The real key services, with failures a test may script in front of them.
class ScriptedKeyServices final : public KeyServices {
public:
    OSStatus copyMatching(const QVariantMap& query, QVariant* result) override {
        return real.copyMatching(query, result);
    }
    // Takes the next queued status, if there is one, and returns it without touching the real
    // store; once the queue is empty, adds reach the real services.
    OSStatus add(const QVariantMap& attributes) override {
        if (!addStatuses.empty()) {
            const OSStatus status = addStatuses.front();
            addStatuses.pop_front();
            return status;
        }
        return real.add(attributes);
    }
    OSStatus remove(const QVariantMap& query) override { return real.remove(query); }
    OSStatus generatePair(const QVariantMap& parameters, KeyRef* publicKey, KeyRef* privateKey) override {
        return real.generatePair(parameters, publicKey, privateKey);
    }
    bool verifySignature(const KeyReference& key, KeyAlgorithm algorithm, QByteArrayView signedData,
                         QByteArrayView signature, std::optional<PlatformError>* error) override {
        // Reports failure while leaving error unset, a case the manager must treat as an
        // inconsistency.
        if (verifyFalseWithoutError) {
            return false;
        }
        return real.verifySignature(key, algorithm, signedData, signature, error);
    }
    std::optional<QByteArray> copyExternalRepresentation(const KeyReference& key,
                                                         std::optional<PlatformError>* error) override {
        // When set, these bytes replace the key's real external form.
        if (externalRepresentation) {
            return externalRepresentation;
        }
        return real.copyExternalRepresentation(key, error);
    }

    // Also used directly by tests to set up keychain state without going through the scripted
    // overrides.
    SecretServiceKeyServices real;
    std::deque<OSStatus> addStatuses;
    bool verifyFalseWithoutError = false;
    std::optional<QByteArray> externalRepresentation;
};

// Expected text of the single warning; the test compares captured stdout against it exactly.
const QString kWarning = QStringLiteral(
    "[WARNING] EllipticCurveKeyPair: Decryption and signing should be done off main thread because "
    "LocalAuthentication may need the thread to show UI. This message is logged only once.");

// Runs the call and returns the Error it threw, or nothing; other exception types pass through.
template <typename Call> std::optional<Error> errorOf(Call&& call) {
    try {
        call();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class EllipticCurveKeyPairManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        registerPlatformServices(Resolver::mainContainer());
        registerKeepingServices(Resolver::mainContainer());
        // What each test replaces, to put back after it.
        registeredKeyServices_ = Resolver::mainContainer().resolve<std::shared_ptr<KeyServices>>();
        registeredPresence_ = Resolver::mainContainer().resolve<std::shared_ptr<UserPresence>>();
    }
    // First: the warning is printed once per process.
    void warnsOnceOnMainThread();
    void init();
    void cleanup();
    void equalLabelsFailEveryGeneration();
    void privateKeyMakesThePairOnce();
    void missingPrivateKeyBesidePublicKey();
    void makesAccessControl_data();
    void makesAccessControl();
    void signsVerifiesEncryptsAndDecrypts_data();
    void signsVerifiesEncryptsAndDecrypts();
    void refusedPresenceIsAuthenticationError();
    void verifyFalseWithoutErrorIsInconcistency();
    void savingReplacesADuplicateOnce();
    void deletesKeyPair();
    void readsKeyAttributesOnce();
    void publicKeyData();

private:
    Config config(std::uint64_t privateFlags = AccessControlFlags::none,
                  std::uint64_t publicFlags = AccessControlFlags::none) const;
    [[nodiscard]] QStringList calls() const;
    void storePublicKeyOnly(const Config& config);

    // Unique per test and set in init, so keys from one test never meet those of another.
    QString label_;
    std::shared_ptr<KeyServices> registeredKeyServices_;
    std::shared_ptr<UserPresence> registeredPresence_;
    std::shared_ptr<ScriptedKeyServices> services_;
    std::shared_ptr<ScriptedUserPresence> presence_;
    // Collected log lines; tests clear it so that they count only the calls made by one step.
    std::shared_ptr<QStringList> lines_;
};

// Both keys use afterFirstUnlockThisDeviceOnly with their own flags, and the prompt text here is
// what presence prompts show.
Config EllipticCurveKeyPairManagerTest::config(std::uint64_t privateFlags, std::uint64_t publicFlags) const {
    return Config{label_ + ".public",
                  label_ + ".private",
                  QStringLiteral("Use the test key"),
                  AccessControl(KeyProtection::afterFirstUnlockThisDeviceOnly, publicFlags),
                  AccessControl(KeyProtection::afterFirstUnlockThisDeviceOnly, privateFlags),
                  std::nullopt,
                  std::nullopt,
                  Token::keychain};
}

QStringList EllipticCurveKeyPairManagerTest::calls() const {
    QStringList names;
    for (const QString& line : *lines_) {
        // Keeps the part before the first colon, the call name, for example SecItemCopyMatching.
        names << line.section(QLatin1Char(':'), 0, 0);
    }
    return names;
}

void EllipticCurveKeyPairManagerTest::storePublicKeyOnly(const Config& config) {
    KeyRef publicKey;
    const QVariantMap parameters{
        {KeyAttribute::keyType, KeyAttributeValue::keyTypeECSECPrimeRandom},
        {KeyAttribute::keySizeInBits, 256},
        {KeyAttribute::privateKeyAttrs, QVariantMap{{KeyAttribute::label, config.privateLabel}}},
        {KeyAttribute::publicKeyAttrs, QVariantMap{{KeyAttribute::label, config.publicLabel}}},
    };
    // Only the public key is added below, under the public label, so a later lookup finds it with
    // no private key beside it.
    QCOMPARE(services_->real.generatePair(parameters, &publicKey, nullptr), KeyStatus::success);
    QCOMPARE(services_->real.add({{KeyAttribute::itemClass, KeyAttributeValue::classKey},
                                  {KeyAttribute::label, config.publicLabel},
                                  {KeyAttribute::valueRef, QVariant::fromValue(publicKey)}}),
             KeyStatus::success);
}

void EllipticCurveKeyPairManagerTest::warnsOnceOnMainThread() {
    Manager manager(config());
    // Done before capturing starts, so only the calls below are measured.
    const QByteArray ciphertext = manager.encrypt("code", Hash::sha256);
    QString printed;
    {
        StdoutCapture capture;
        // Off the main thread nothing is printed, and the one warning is still to come.
        std::thread([&] { (void)manager.decrypt(ciphertext, Hash::sha256); }).join();
        (void)manager.decrypt(ciphertext, Hash::sha256);
        (void)manager.sign("data", Hash::sha256);
        (void)manager.rawSignSHA256("data");
        // Three main-thread operations after a background decrypt still print the warning just
        // once.
        printed = QString::fromUtf8(capture.text());
    }
    QCOMPARE(printed.count(kWarning), 1);
    // The output is exactly the warning and a newline, so nothing else is printed.
    QCOMPARE(printed, kWarning + QLatin1Char('\n'));
}

void EllipticCurveKeyPairManagerTest::init() {
    // A fresh UUID label keeps this test's keys apart from those of every other test and run.
    label_ = QStringLiteral("test.%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    services_ = std::make_shared<ScriptedKeyServices>();
    testing::useService<KeyServices>(services_);
    presence_ = std::make_shared<ScriptedUserPresence>();
    testing::useService<UserPresence>(presence_);
    lines_ = std::make_shared<QStringList>();
    // Log lines from the manager land in lines_, where calls() reads them back.
    setLogger([lines = lines_](const QString& line) { lines->append(line); });
}

void EllipticCurveKeyPairManagerTest::cleanup() {
    // Logging stops first, so the deletion below adds nothing to the finished test's list.
    setLogger(std::nullopt);
    // Deletes this test's pair while the scripted services are still registered, before the
    // services saved in initTestCase are put back.
    Manager(config()).deleteKeyPair();
    testing::useService<KeyServices>(registeredKeyServices_);
    testing::useService<UserPresence>(registeredPresence_);
}

void EllipticCurveKeyPairManagerTest::equalLabelsFailEveryGeneration() {
    Config same = config();
    same.publicLabel = same.privateLabel;
    Manager manager(same);
    // Tried twice: the failure repeats each time and never becomes a cached key.
    for (int i = 0; i < 2; ++i) {
        const auto error = errorOf([&] { (void)manager.privateKey(); });
        QVERIFY(error);
        QCOMPARE(error->errorDescription(),
                 QStringLiteral("Inconcistency in setup, configuration or keychain. "
                                "Public key and private key can not have same label"));
        QVERIFY(errorOf([&] { (void)manager.publicKey(); }));
    }
    // The label check fails before any pair is generated, and nothing is cached.
    QVERIFY(!calls().contains("SecKeyGeneratePair"));
    QVERIFY(!manager.cachedPrivateKey() && !manager.cachedPublicKey());
    // No private key was ever stored, so a direct lookup reports item not found.
    const auto missing = errorOf([&] { (void)manager.helper().findPrivateKey(nullptr); });
    QVERIFY(missing && missing->error());
    QCOMPARE(missing->error()->code(), qint64(KeyStatus::itemNotFound));
}

void EllipticCurveKeyPairManagerTest::privateKeyMakesThePairOnce() {
    Manager manager(config());
    const auto context = AuthenticationContext::make();
    // The first call makes two lookups that find nothing, then generates one pair and stores it
    // with one add.
    const auto made = manager.privateKey(context);
    QCOMPARE(calls(),
             QStringList({"SecItemCopyMatching", "SecItemCopyMatching", "SecKeyGeneratePair", "SecItemAdd"}));
    QVERIFY(manager.cachedPrivateKey() == made && manager.cachedPublicKey());
    QVERIFY(made->context() && made->context() != context);
    const auto stored = manager.helper().findPublicKey();
    // The stored public key has the same bytes as the cached one.
    QCOMPARE(stored->data().raw(), manager.cachedPublicKey()->data().raw());

    // The new key carries a context of its own: the caller's context looks it up again once.
    lines_->clear();
    const auto found = manager.privateKey(context);
    QCOMPARE(calls(), QStringList{"SecItemCopyMatching"});
    QVERIFY(found != made && found->context() == context);
    QVERIFY(found->underlying()->key().samePublicKey(made->underlying()->key()));
    // Asking again with the same context returns the same object and makes no further calls.
    QVERIFY(manager.privateKey(context) == found);
    QCOMPARE(calls().size(), 1);

    // Without a context every lookup gets a new one, so nothing is shared.
    const auto first = manager.privateKey();
    const auto second = manager.privateKey();
    QVERIFY(first != second && first->context() != second->context());
    // One lookup for each of the two calls, added to the earlier one: three in all.
    QCOMPARE(calls().size(), 3);

    // The log shows labels and kinds, never key bytes.
    const QString point = QString::fromLatin1(stored->data().raw().toHex());
    for (const QString& line : *lines_) {
        // An 8-byte stretch of the point's hex, taken after its first byte, must appear in no log
        // line.
        QVERIFY(!line.contains(point.mid(2, 16), Qt::CaseInsensitive));
    }
    // The first line of this log names the private label.
    QVERIFY(lines_->first().contains(config().privateLabel));
}

void EllipticCurveKeyPairManagerTest::missingPrivateKeyBesidePublicKey() {
    storePublicKeyOnly(config());
    Manager manager(config());
    const auto error = errorOf([&] { (void)manager.privateKey(); });
    QVERIFY(error);
    // Reported as an authentication error carrying code -1 in the authentication domain, with item
    // not found as the underlying error.
    QCOMPARE(error->code(), ErrorCode::authentication);
    QCOMPARE(error->error()->domain(), PlatformError::kAuthenticationDomain);
    QCOMPARE(error->error()->code(), qint64(-1));
    const QString reason = QStringLiteral("Found public key, but couldn't find or access private key. The "
                                          "errSecItemNotFound error is sometimes "
                                          "wrongfully reported when LAContext authentication fails");
    QCOMPARE(error->error()->userInfo().value(PlatformError::kFailureReasonKey).toString(), reason);
    QCOMPARE(
        error->error()->userInfo().value(PlatformError::kUnderlyingErrorKey).value<PlatformError>().code(),
        qint64(KeyStatus::itemNotFound));
    // The description joins the authentication prefix, a generic sentence and the failure reason.
    QCOMPARE(error->errorDescription(),
             QStringLiteral("Authentication failed. The operation couldn't be completed. ") + reason);
    QVERIFY(!calls().contains("SecKeyGeneratePair"));
    QVERIFY(!manager.cachedPrivateKey());

    // A public key bound to a secure element never answers for a private one: a new pair is made.
    Manager bound(config(AccessControlFlags::none,
                         AccessControlFlags::privateKeyUsage | AccessControlFlags::userPresence));
    // Same labels as above, so the stored public key is present, yet a pair is still generated.
    QVERIFY(bound.privateKey());
    QVERIFY(calls().contains("SecKeyGeneratePair"));
}

void EllipticCurveKeyPairManagerTest::makesAccessControl_data() {
    QTest::addColumn<QString>("protection");
    QTest::addColumn<qulonglong>("flags");
    QTest::addColumn<QString>("failure");
    QTest::newRow("private key usage alone")
        << KeyProtection::afterFirstUnlockThisDeviceOnly << qulonglong(0x40000000)
        << "Inconcistency in setup, configuration or keychain. Couldn't create access control flag. Keychain "
           "chokes if you try to create access control with only [.privateKeyUsage] on devices older than "
           "iOS 11 "
           "and macOS 10.13.x";
    QTest::newRow("with user presence")
        << KeyProtection::afterFirstUnlockThisDeviceOnly << qulonglong(0x40000001) << QString();
    QTest::newRow("user presence") << KeyProtection::whenUnlocked << qulonglong(1) << QString();
    // An unknown protection string fails, and the message gives the flags in hex (0x1 here)
    // together with the protection name.
    QTest::newRow("unknown protection") << "never" << qulonglong(1)
                                        << "Tried creating access control object with flags 0x1 and "
                                           "protection never Unknown protection never.";
}

void EllipticCurveKeyPairManagerTest::makesAccessControl() {
    QFETCH(QString, protection);
    QFETCH(qulonglong, flags);
    QFETCH(QString, failure);
    const AccessControl control(protection, flags);
    std::optional<KeyAccessControl> made;
    const auto error = errorOf([&] { made = control.makeSecAccessControl(); });
    // An empty expected failure means creation must succeed.
    if (failure.isEmpty()) {
        QVERIFY(!error);
        // On success, the made control carries the protection and the flags unchanged.
        QCOMPARE(made->protection, protection);
        QCOMPARE(made->flags, std::uint64_t(flags));
    } else {
        QVERIFY(error);
        QCOMPARE(error->errorDescription(), failure);
    }
}

void EllipticCurveKeyPairManagerTest::signsVerifiesEncryptsAndDecrypts_data() {
    QTest::addColumn<QString>("hash");
    // Every case runs once for each hash name, looked up with hashFromRawValue.
    for (const char* name : {"sha1", "sha224", "sha256", "sha384", "sha512"}) {
        QTest::newRow(name) << name;
    }
}

void EllipticCurveKeyPairManagerTest::signsVerifiesEncryptsAndDecrypts() {
    QFETCH(QString, hash);
    const Hash digest = *hashFromRawValue(hash);
    Manager manager(config());
    const QByteArray signature = manager.sign("signed text", digest);
    manager.verify(signature, "signed text", digest);
    // Changing the last character of the signed text must make verification fail.
    const auto forged = errorOf([&] { manager.verify(signature, "signed texT", digest); });
    QVERIFY(forged);
    QCOMPARE(forged->errorDescription(),
             QStringLiteral("Could not verify signature. The signature does not match the data."));

    const QByteArray raw = manager.rawSignSHA256("signed text");
    manager.rawVerifySHA256(raw, "signed text");
    const auto rawForged = errorOf([&] { manager.rawVerifySHA256(raw, "other"); });
    QVERIFY(rawForged && rawForged->error());
    // Raw verification of other data fails, with the key services' verify status kept as the
    // underlying error.
    QCOMPARE(rawForged->error()->code(), qint64(KeyStatus::verifyFailed));
    QCOMPARE(rawForged->message(), QStringLiteral("Could not verify signature."));

    QByteArray ciphertext = manager.encrypt("862304117520983618225402", digest);
    QCOMPARE(manager.decrypt(ciphertext, digest).toUnsecuredByteArray(),
             QByteArray("862304117520983618225402"));
    // Flips one bit in byte 70 of the ciphertext; decryption must refuse it rather than return
    // altered text.
    ciphertext[70] = static_cast<char>(ciphertext[70] ^ 0x20);
    const auto tampered = errorOf([&] { (void)manager.decrypt(ciphertext, digest); });
    QVERIFY(tampered);
    QCOMPARE(tampered->errorDescription(),
             QStringLiteral("Could not decrypt. The data could not be decrypted."));
    // No userPresence flag is set, so none of these operations prompts.
    QVERIFY(presence_->prompts().isEmpty());
}

void EllipticCurveKeyPairManagerTest::refusedPresenceIsAuthenticationError() {
    // Only the private key requires user presence.
    Manager manager(config(AccessControlFlags::userPresence));
    const QByteArray ciphertext = manager.encrypt("code", Hash::sha256);
    const auto context = AuthenticationContext::make();
    // One refusal is queued; the lookup below does not use it up, so the refusal falls on the
    // decrypt.
    presence_->enqueue(PresenceAnswer::Refused);
    presence_->clearPrompts();
    (void)manager.privateKey(context);
    const auto refused = errorOf([&] { (void)manager.decrypt(ciphertext, Hash::sha256, context); });
    QVERIFY(refused);
    QCOMPARE(refused->code(), ErrorCode::authentication);
    QCOMPARE(refused->errorDescription(),
             QStringLiteral("Authentication failed. The user could not be confirmed."));
    // A single prompt, showing the Config's prompt text.
    QCOMPARE(presence_->prompts(), QStringList{"Use the test key"});
    // Retrying with the same context succeeds, so the refusal is not remembered in the context.
    QCOMPARE(manager.decrypt(ciphertext, Hash::sha256, context).toUnsecuredByteArray(), QByteArray("code"));
}

void EllipticCurveKeyPairManagerTest::verifyFalseWithoutErrorIsInconcistency() {
    Manager manager(config());
    const QByteArray signature = manager.sign("data", Hash::sha256);
    services_->verifyFalseWithoutError = true;
    const auto error = errorOf([&] { manager.verify(signature, "data", Hash::sha256); });
    QVERIFY(error);
    QCOMPARE(error->errorDescription(),
             QStringLiteral("Inconcistency in setup, configuration or keychain. Signature "
                            "yielded no error, but still marks itself as unsuccessful"));
}

void EllipticCurveKeyPairManagerTest::savingReplacesADuplicateOnce() {
    Manager manager(config());
    const auto publicKey = manager.publicKey();
    lines_->clear();
    manager.helper().savePublicKey(*publicKey, config().publicLabel);
    // A duplicate add is handled by one delete and one further add.
    QCOMPARE(calls(), QStringList({"SecItemAdd", "SecItemDelete", "SecItemAdd"}));
    QVERIFY(manager.helper().findPublicKey());

    // Both adds report a duplicate, so the replacement fails too and the error carries duplicate
    // item as its code.
    services_->addStatuses = {KeyStatus::duplicateItem, KeyStatus::duplicateItem};
    const auto twice = errorOf([&] { manager.helper().savePublicKey(*publicKey, config().publicLabel); });
    QVERIFY(twice);
    QCOMPARE(twice->errorDescription(),
             QStringLiteral("Could not save public key Could not save public key"));
    QCOMPARE(twice->error()->code(), qint64(KeyStatus::duplicateItem));

    // This status gets its own message about unsupported access control.
    services_->addStatuses = {KeyStatus::unsupportedAccessControl};
    const auto unsupported =
        errorOf([&] { manager.helper().savePublicKey(*publicKey, config().publicLabel); });
    QVERIFY(unsupported);
    QCOMPARE(unsupported->message(),
             QStringLiteral("Could not save public key. It is possible that the access "
                            "control you have provided is not supported on this OS and/or "
                            "hardware."));
}

void EllipticCurveKeyPairManagerTest::deletesKeyPair() {
    Manager manager(config());
    // Deleting before any key exists must not throw.
    manager.deleteKeyPair();
    (void)manager.keys();
    // keys() has created and cached both keys.
    QVERIFY(manager.cachedPrivateKey() && manager.cachedPublicKey());
    lines_->clear();
    manager.deleteKeyPair();
    QVERIFY(!manager.cachedPrivateKey() && !manager.cachedPublicKey());
    // Public key first; the private key's deletion names neither prompt nor context.
    QCOMPARE(calls(), QStringList({"SecItemDelete", "SecItemDelete"}));
    QVERIFY(lines_->at(0).contains("keyClass = \"public\""));
    QVERIFY(lines_->at(1).contains("keyClass = \"private\""));
    QVERIFY(!lines_->at(1).contains("operationPrompt") && !lines_->at(1).contains("authenticationContext"));
    for (const auto& find :
         {std::function<void()>([&] { (void)manager.helper().findPublicKey(); }),
          std::function<void()>([&] { (void)manager.helper().findPrivateKey(nullptr); })}) {
        const auto error = errorOf(find);
        QVERIFY(error && error->error());
        QCOMPARE(error->error()->code(), qint64(KeyStatus::itemNotFound));
        // The message quotes the query, whose label begins with this test's label and a dot.
        QVERIFY(error->message().startsWith("Could not get key for query: { "));
        QVERIFY(error->message().contains(QStringLiteral("label = \"%1.").arg(label_)));
    }
}

void EllipticCurveKeyPairManagerTest::readsKeyAttributesOnce() {
    Manager manager(config(AccessControlFlags::userPresence));
    // The pair is made here; the reads below are measured after the log is cleared.
    auto [publicKey, privateKey] = manager.keys();
    lines_->clear();
    QCOMPARE(privateKey->label(), config().privateLabel);
    QCOMPARE(privateKey->accessGroup(), std::nullopt);
    QCOMPARE(privateKey->accessControl().flags, AccessControlFlags::userPresence);
    QVERIFY(!privateKey->isInSecureEnclave());
    QCOMPARE(publicKey->label(), config().publicLabel);
    // Five reads across two keys cost one lookup per key, so each key's attributes are read once
    // and then cached.
    QCOMPARE(calls(), QStringList({"SecItemCopyMatching", "SecItemCopyMatching"}));

    // A key stored without a label.
    const auto key = EcKey::generate();
    // A key added with no label attribute, straight through the scripted services.
    const auto unlabelled = std::make_shared<const KeyReference>(key->publicKey(), KeyClass::Public);
    QCOMPARE(services_->add({{KeyAttribute::itemClass, KeyAttributeValue::classKey},
                             {KeyAttribute::valueRef, QVariant::fromValue(KeyRef(unlabelled))}}),
             KeyStatus::success);
    PublicKey stored(unlabelled);
    const auto noLabel = errorOf([&] { (void)stored.label(); });
    QVERIFY(noLabel);
    QCOMPARE(noLabel->errorDescription(),
             QStringLiteral("Inconcistency in setup, configuration or keychain. We've "
                            "got a private key, but we are missing its label."));
    // Removed again, so the next object finds no item at all.
    QCOMPARE(services_->remove({{KeyAttribute::itemClass, KeyAttributeValue::classKey},
                                {KeyAttribute::valueRef, QVariant::fromValue(KeyRef(unlabelled))}}),
             KeyStatus::success);

    // Once gone from the keychain, a key has no attributes to read; nothing is cached on failure.
    PublicKey gone(unlabelled);
    // Run twice to show that a failed read is not cached and is tried again.
    for (int i = 0; i < 2; ++i) {
        const auto error = errorOf([&] { (void)gone.attributes(); });
        QVERIFY(error && error->error());
        QCOMPARE(error->message(), QStringLiteral("Could not read attributes for key"));
        QCOMPARE(error->error()->code(), qint64(KeyStatus::itemNotFound));
    }
    QVERIFY(!gone.cachedAttributes());
}

void EllipticCurveKeyPairManagerTest::publicKeyData() {
    Manager manager(config());
    const auto publicKey = manager.publicKey();
    // The raw bytes equal the public point itself.
    QCOMPARE(publicKey->data().raw(), publicKey->underlying()->key().publicPoint());
    QCOMPARE(publicKey->data().DER().size(), 91);

    // 02 and 03 are the leading bytes of compressed points, and an empty value fails the same
    // check.
    for (const QByteArray& compressed : {QByteArray::fromHex("02") + QByteArray(32, 'x'),
                                         QByteArray::fromHex("03") + QByteArray(32, 'y'), QByteArray()}) {
        services_->externalRepresentation = compressed;
        // A new PublicKey over the same key, so no earlier bytes are cached in it.
        PublicKey fresh(publicKey->underlying());
        const auto error = errorOf([&] { (void)fresh.data(); });
        QVERIFY(error);
        QCOMPARE(error->errorDescription(),
                 QStringLiteral(
                     "Inconcistency in setup, configuration or keychain. Tried reading public key bytes, "
                     "but its headers says it is compressed and this library only handles uncompressed "
                     "keys."));
        // Nothing is cached after the failure.
        QVERIFY(!fresh.cachedData());
    }
}

QTEST_GUILESS_MAIN(EllipticCurveKeyPairManagerTest)
#include "EllipticCurveKeyPairManagerTest.moc"
