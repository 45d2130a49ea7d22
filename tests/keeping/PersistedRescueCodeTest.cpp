/*
 * Tests that a rescue code kept in the keychain reads back only behind a user-presence check, and
 * that every broken or missing state reads as nothing. The keychain and key services are installed
 * once for the whole run. Before and after each test, the stored item and the key pair are both
 * removed, so each case starts with neither. Each test gets a fresh scripted presence object;
 * tests queue answers on it and check the prompts it recorded. `keepCode` writes the item straight
 * through the key pair manager, and `read` on a new `PersistedRescueCode` is the path under test.
 */
#include "keeping/PersistedRescueCode.h"
#include "keeping/EllipticCurveKeyPair.h"
#include "keeping/EllipticCurveKeyPairError.h"
#include "keeping/KeepingServices.h"
#include "keeping/RescueCode.h"
#include "platform/keychain/KeyAttributes.h"
#include "platform/keychain/KeychainItemStore.h"
#include "platform/keychain/KeyedArchive.h"
#include "platform/keychain/KeyServices.h"
#include "platform/keychain/SecretServiceKeyServices.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/PlatformServices.h"
#include "support/TestLabelKeyServices.h"
#include "support/TestServiceKeychain.h"
#include "support/TestServices.h"

#include <QtTest>

using namespace signet;
using namespace signet::EllipticCurveKeyPair;

// Registers `PresenceAnswer` with the meta-type system so it can be a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(signet::PresenceAnswer)

namespace {

// Every caller builds the store from the bundle identifier with when-unlocked accessibility. That
// way init, cleanup, `keepCode` and the unreadable-item test all address the same item under
// `kAccount`.
KeychainItemStore itemStore() {
    return KeychainItemStore(Bundle::main().identifier()).accessibility(KeychainAccessibility::WhenUnlocked);
}

// Returns true only when the shared key services report success for a key item of this key class
// and label; the found value is thrown away.
bool keyStored(const QString& keyClass, const QString& label) {
    QVariant found;
    return KeyServices::shared()->copyMatching({{KeyAttribute::itemClass, KeyAttributeValue::classKey},
                                                {KeyAttribute::keyClass, keyClass},
                                                {KeyAttribute::label, label}},
                                               &found) == KeyStatus::success;
}

} // namespace

class PersistedRescueCodeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void configuresTheRescueCodeKeyPair();
    void readsTheKeptCode_data();
    void readsTheKeptCode();
    void noItemAsksNothingAndMakesNoKey();
    void unreadableItemsGiveNothing_data();
    void unreadableItemsGiveNothing();
    void itemWithoutItsKeyPairGivesNothing();
    void publicKeyWithoutPrivateKeyGivesNothing();
    void keysStayOffTheApplicationsLabels();

private:
    // Writes the item as nothing in the application does: the code's ECIES cipher text for the
    // rescue-code public key, as a keyed archive.
    void keepCode(const QString& code);

    // A new instance is made in init for each test, so queued answers and recorded prompts never
    // carry over from one test to the next.
    std::shared_ptr<ScriptedUserPresence> presence_;
    // Held for the whole run so `cleanupTestCase` can remove everything the tests wrote.
    std::shared_ptr<testing::TestServiceKeychain> keychain_;
    // Held for the whole run; the last test relies on these services storing keys under renamed
    // labels.
    std::shared_ptr<testing::TestLabelKeyServices> keys_;
};

// The platform and keeping services are registered first; the test keychain and key services are
// installed after them.
void PersistedRescueCodeTest::initTestCase() {
    registerPlatformServices(Resolver::mainContainer());
    registerKeepingServices(Resolver::mainContainer());
    keychain_ = testing::TestServiceKeychain::install();
    keys_ = testing::TestLabelKeyServices::install();
}

void PersistedRescueCodeTest::cleanupTestCase() {
    keychain_->removeWritten();
}

// Removing the item and the pair here as well as in cleanup means each test starts clean even if
// an earlier run stopped before its cleanup.
void PersistedRescueCodeTest::init() {
    presence_ = std::make_shared<ScriptedUserPresence>();
    testing::useService<UserPresence>(presence_);
    itemStore().remove(PersistedRescueCode::kAccount);
    PersistedRescueCode::makeKeyPairManager().deleteKeyPair();
}

void PersistedRescueCodeTest::cleanup() {
    itemStore().remove(PersistedRescueCode::kAccount);
    PersistedRescueCode::makeKeyPairManager().deleteKeyPair();
}

// Encrypting through the manager leaves both keys of the pair stored. This is why tests that
// delete keys call this first and delete afterwards.
void PersistedRescueCodeTest::keepCode(const QString& code) {
    Manager manager = PersistedRescueCode::makeKeyPairManager();
    // The code is encrypted as UTF-8 under SHA-256, and `readsTheKeptCode` turns the decrypted
    // bytes back with `fromUtf8`.
    const QByteArray ciphertext = manager.encrypt(code.toUtf8(), Hash::sha256);
    itemStore().set(KeyedArchive::archiveData(ciphertext), PersistedRescueCode::kAccount);
}

// Checks the configuration: labels are the bundle identifier plus fixed suffixes; only the private
// key needs presence; no access groups are set and no key is cached when the manager is built.
void PersistedRescueCodeTest::configuresTheRescueCodeKeyPair() {
    // Even where biometrics can be checked there is no secure element: the key lives in the
    // keychain behind a presence check.
    presence_->setBiometryType(BiometryType::TouchID);
    const Manager manager = PersistedRescueCode::makeKeyPairManager();
    const Config& config = manager.config();
    const QString bundle = Bundle::main().identifier();
    QCOMPARE(config.publicLabel, bundle + ".SQRLRescueCodePublicKey");
    QCOMPARE(config.privateLabel, bundle + ".SQRLRescueCodePrivateKey");
    QCOMPARE(config.operationPrompt, QStringLiteral("Decrypt Rescue Code"));
    QCOMPARE(config.publicKeyAccessControl.protection, KeyProtection::afterFirstUnlockThisDeviceOnly);
    QCOMPARE(config.publicKeyAccessControl.flags, AccessControlFlags::none);
    QCOMPARE(config.privateKeyAccessControl.protection, KeyProtection::afterFirstUnlockThisDeviceOnly);
    QCOMPARE(config.privateKeyAccessControl.flags, AccessControlFlags::userPresence);
    QVERIFY(config.token == Token::keychain);
    QVERIFY(!config.publicKeyAccessGroup && !config.privateKeyAccessGroup);
    QVERIFY(!manager.cachedPrivateKey() && !manager.cachedPublicKey());
    QVERIFY(EllipticCurveKeyPair::logger());
}

// Of the four answers, only Granted makes the kept code readable.
void PersistedRescueCodeTest::readsTheKeptCode_data() {
    QTest::addColumn<PresenceAnswer>("answer");
    QTest::addColumn<bool>("readable");
    QTest::newRow("granted") << PresenceAnswer::Granted << true;
    QTest::newRow("refused") << PresenceAnswer::Refused << false;
    QTest::newRow("cancelled") << PresenceAnswer::Cancelled << false;
    QTest::newRow("no presence check here") << PresenceAnswer::Unavailable << false;
}

// A fresh random code is kept each time, so a match can only come from decrypting this item.
void PersistedRescueCodeTest::readsTheKeptCode() {
    QFETCH(PresenceAnswer, answer);
    QFETCH(bool, readable);
    const RescueCode code;
    keepCode(code.string);

    PersistedRescueCode kept;
    QVERIFY(kept.context);
    // The prompts are cleared after setup so that only the read's own prompt is compared; the read
    // must ask exactly once, whatever the answer.
    presence_->clearPrompts();
    presence_->enqueue(answer);
    const auto read = kept.read();
    QCOMPARE(presence_->prompts(), QStringList{"Decrypt Rescue Code"});
    QCOMPARE(read.has_value(), readable);
    if (readable) {
        // The decrypted bytes are turned back from UTF-8 and must equal the code that was kept.
        QCOMPARE(QString::fromUtf8(read->toUnsecuredByteArray()), code.string);
        // A second read goes through the same check again.
        presence_->enqueue(PresenceAnswer::Refused);
        QVERIFY(!kept.read());
    }
}

// With no item, the read returns nothing and records no error. It asks no question and creates
// neither key.
void PersistedRescueCodeTest::noItemAsksNothingAndMakesNoKey() {
    PersistedRescueCode kept;
    QVERIFY(!kept.read());
    QVERIFY(presence_->prompts().isEmpty());
    // An empty `projectedValue` marks a missing item, unlike the non-archive row of
    // `unreadableItemsGiveNothing`, where it is set.
    QVERIFY(!kept.backingstore.projectedValue);
    const Config& config = kept.keypair.config();
    QVERIFY(!keyStored(KeyAttributeValue::keyClassPrivate, config.privateLabel));
    QVERIFY(!keyStored(KeyAttributeValue::keyClassPublic, config.publicLabel));
}

// Both values are 24 digits long. The archived string parses as an archive but holds text rather
// than data, so it gives no error; the raw bytes fail as an archive and set the error.
void PersistedRescueCodeTest::unreadableItemsGiveNothing_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("error");
    QTest::newRow("archive of text") << KeyedArchive::archiveString("012345678901234567890123") << false;
    QTest::newRow("not an archive") << QByteArray("012345678901234567890123") << true;
}

// In both rows the read stops before decryption: there is no prompt and no private key is created.
void PersistedRescueCodeTest::unreadableItemsGiveNothing() {
    QFETCH(QByteArray, value);
    QFETCH(bool, error);
    itemStore().set(value, PersistedRescueCode::kAccount);
    PersistedRescueCode kept;
    QVERIFY(!kept.read());
    QCOMPARE(bool(kept.backingstore.projectedValue), error);
    QVERIFY(presence_->prompts().isEmpty());
    QVERIFY(!keyStored(KeyAttributeValue::keyClassPrivate, kept.keypair.config().privateLabel));
}

// The order matters: `keepCode` makes the pair, so the pair must be deleted after it to leave an
// item whose keys are gone.
void PersistedRescueCodeTest::itemWithoutItsKeyPairGivesNothing() {
    keepCode(RescueCode().string);
    PersistedRescueCode::makeKeyPairManager().deleteKeyPair();
    PersistedRescueCode kept;
    QVERIFY(!kept.read());
    // The read made a new pair, which cannot open the old cipher text.
    QVERIFY(keyStored(KeyAttributeValue::keyClassPrivate, kept.keypair.config().privateLabel));
}

// Only the private key is removed, and the public key stays. Unlike the case where both keys are
// gone, the read then neither prompts nor creates a private key.
void PersistedRescueCodeTest::publicKeyWithoutPrivateKeyGivesNothing() {
    keepCode(RescueCode().string);
    const Config config = PersistedRescueCode::makeKeyPairManager().config();
    // A successful removal also confirms that `keepCode` left a private key under the configured
    // label.
    QCOMPARE(KeyServices::shared()->remove({{KeyAttribute::itemClass, KeyAttributeValue::classKey},
                                            {KeyAttribute::keyClass, KeyAttributeValue::keyClassPrivate},
                                            {KeyAttribute::label, config.privateLabel}}),
             KeyStatus::success);
    PersistedRescueCode kept;
    QVERIFY(!kept.read());
    QVERIFY(presence_->prompts().isEmpty());
    QVERIFY(!keyStored(KeyAttributeValue::keyClassPrivate, config.privateLabel));
}

// The pair the tests make lives under the test labels only; the session's real services hold
// nothing under the application's own.
void PersistedRescueCodeTest::keysStayOffTheApplicationsLabels() {
    // The pair is made through the installed test services.
    keepCode(RescueCode().string);
    const Config config = PersistedRescueCode::makeKeyPairManager().config();
    // The real services are queried directly, bypassing the shared services the tests install.
    SecretServiceKeyServices real;
    for (const auto& [keyClass, label] : {std::pair{KeyAttributeValue::keyClassPrivate, config.privateLabel},
                                          std::pair{KeyAttributeValue::keyClassPublic, config.publicLabel}}) {
        QVERIFY(keyStored(keyClass, label));
        // `returnAttributes` makes `found` hold the item's attribute map, which is what the label
        // is read from below.
        const QVariantMap query{{KeyAttribute::itemClass, KeyAttributeValue::classKey},
                                {KeyAttribute::keyClass, keyClass},
                                {KeyAttribute::returnAttributes, true}};
        QVariant found;
        // Copies the base query and adds the given label, so the same query can be tried under
        // both names.
        auto withLabel = [&query](const QString& name) {
            QVariantMap labelled = query;
            labelled.insert(KeyAttribute::label, name);
            return labelled;
        };
        // The real services hold nothing under the label the application configured.
        QCOMPARE(real.copyMatching(withLabel(label), &found), KeyStatus::itemNotFound);
        // They do hold the key under the renamed label the test services give it.
        QCOMPARE(real.copyMatching(withLabel(testing::TestLabelKeyServices::renamed(label)), &found),
                 KeyStatus::success);
        // Read through the test services, the key carries the label the application asked for.
        QCOMPARE(KeyServices::shared()->copyMatching(withLabel(label), &found), KeyStatus::success);
        // Through the test services, the stored label reads back as the application's own, so
        // callers never see the renaming.
        QCOMPARE(found.toMap().value(KeyAttribute::label).toString(), label);
    }
}

QTEST_GUILESS_MAIN(PersistedRescueCodeTest)
#include "PersistedRescueCodeTest.moc"
