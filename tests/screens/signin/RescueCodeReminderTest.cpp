/*
 * Tests the reminder that asks a person to keep their rescue code, using a real keychain item and
 * the key pair that guards it. The helpers at the top store and remove that item, and `init` and
 * `cleanup` call them so that no test inherits a code kept by another. `weight` checks the
 * function that turns a sign-in count into a reminder weight. `reminderOnAppearance` shows the
 * sign-in screen with a given count and checks whether the timed reminder appears over it.
 * `reminderDismissesItself` checks that reminder's countdown on its own.
 */
#include "SignInFixture.h"

#include "app/ShellServices.h"
#include "scanner/UseFakeCamera.h"

#include "app/InitialVCChooser.h"
#include "keeping/Client.h"
#include "keeping/EllipticCurveKeyPair.h"
#include "keeping/PersistedRescueCode.h"
#include "platform/keychain/KeyAttributes.h"
#include "platform/keychain/KeychainItemStore.h"
#include "platform/keychain/KeyedArchive.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/NotificationCenter.h"
#include "protocol/AuthenticateModel.h"
#include "scanner/OcelotViewController.h"
#include "screens/ScreenScenes.h"
#include "screens/signin/AuthenticateViewController.h"
#include "screens/signin/RescueCodeReminder.h"
#include "screens/signin/SelfDismissingNagViewController.h"
#include "support/MainQueue.h"
#include "support/TestServices.h"
#include "uikit/SceneRegistry.h"
#include "widgets/ZyProgressView.h"

#include <limits>
#include <QTest>

using namespace signet;
using namespace signet::testing;
using namespace signet::EllipticCurveKeyPair;
using testing::FixtureIdentity;

namespace {

// Built again on each call. It always uses the main bundle's identifier and the when-unlocked
// accessibility, so the keeping and forgetting helpers address the same item.
KeychainItemStore itemStore() {
    return KeychainItemStore(Bundle::main().identifier()).accessibility(KeychainAccessibility::WhenUnlocked);
}

// Keeps the code as the rescue-code screen would: its cipher text for the rescue-code key pair.
void keepRescueCode(const QString& code) {
    // The code is encrypted as UTF-8 bytes under the rescue-code key pair with SHA-256, archived,
    // and stored under `PersistedRescueCode::kAccount`.
    Manager manager = PersistedRescueCode::makeKeyPairManager();
    itemStore().set(KeyedArchive::archiveData(manager.encrypt(code.toUtf8(), Hash::sha256)),
                    PersistedRescueCode::kAccount);
}

// Both the stored item and the key pair are removed, so a later read finds nothing, even though
// the key pair manager is made again.
void forgetRescueCode() {
    itemStore().remove(PersistedRescueCode::kAccount);
    PersistedRescueCode::makeKeyPairManager().deleteKeyPair();
}

} // namespace

class RescueCodeReminderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void weight_data();
    void weight();
    void readsTheKeptCode();
    void reminderOnAppearance_data();
    void reminderOnAppearance();
    void reminderDismissesItself();

private:
    // The same object is registered as the `UserPresence` service, so the tests can read the
    // prompts the screens cause.
    std::shared_ptr<ScriptedUserPresence> presence_;
};

// This runs once for the whole class: it sets up the services and scenes that the sign-in screen
// and the reminder scene need.
void RescueCodeReminderTest::initTestCase() {
    registerApplicationServices(Resolver::mainContainer());
    registerScreenScenes();
    // Scanner screens shown here use a camera of the test's own.
    ocelot::testing::useFakeCamera();
}

// Each test gets a new scripted presence that answers true, with no prompts recorded, and starts
// with no rescue code kept.
void RescueCodeReminderTest::init() {
    presence_ = std::make_shared<ScriptedUserPresence>(true);
    testing::useService<UserPresence>(presence_);
    forgetRescueCode();
}

// Removes the kept code and the identities that `reminderOnAppearance` saved, then checks that the
// widgets whose deletion was deferred are released.
void RescueCodeReminderTest::cleanup() {
    forgetRescueCode();
    (void)Client::shared().modifyInsecureStorage(
        [](InsecureStorage& storage) { return storage.setIdentities({}); });
    QVERIFY(testing::releaseDeferredDeletions());
}

// Counts from the smallest int through 4 all expect a weight of 0. The known pairs fix values from
// 5 upward, and the largest int is expected to come back as the largest int.
void RescueCodeReminderTest::weight_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");
    for (int count : {std::numeric_limits<int>::min(), -1, 0, 1, 2, 3, 4})
        QTest::addRow("%d", count) << count << 0;
    const std::pair<int, int> known[] = {{5, 2}, {6, 3}, {7, 8}, {8, 10}, {11, 24}, {19, 64}, {35, 160}};
    for (const auto& [count, expected] : known)
        QTest::addRow("%d", count) << count << expected;
    // x * bits(x) - x leaves the range of int for the largest counts.
    QTest::newRow("largest") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
}

void RescueCodeReminderTest::weight() {
    QFETCH(int, count);
    QFETCH(int, expected);
    QCOMPARE(rescueCodeReminderWeight(count), expected);
}

// Reading with nothing kept must fail without prompting for presence. Once a 24-digit code is
// kept, the same bytes must read back.
void RescueCodeReminderTest::readsTheKeptCode() {
    QVERIFY(!readPersistedRescueCode());
    QVERIFY(presence_->prompts().isEmpty());
    keepRescueCode(QStringLiteral("123456789012345678901234"));
    const auto code = readPersistedRescueCode();
    QVERIFY(code);
    QCOMPARE(code->toUnsecuredByteArray(), QByteArray("123456789012345678901234"));
    // Bytes that are not UTF-8 are no rescue code.
    forgetRescueCode();
    // The item is written directly rather than through `keepRescueCode`, so that bytes which are
    // not valid text can be encrypted under the real key pair.
    Manager manager = PersistedRescueCode::makeKeyPairManager();
    itemStore().set(KeyedArchive::archiveData(manager.encrypt(QByteArray("\xff\xfe\x80"), Hash::sha256)),
                    PersistedRescueCode::kAccount);
    QVERIFY(!readPersistedRescueCode());
}

// Only a count of 5 with a code kept leads to a reminder. A count of 4 does not, and neither does
// 5 without a kept code.
void RescueCodeReminderTest::reminderOnAppearance_data() {
    QTest::addColumn<bool>("codeKept");
    QTest::addColumn<int>("numAuths");
    QTest::addColumn<bool>("reminded");

    QTest::newRow("every transaction's count") << true << 0 << false;
    QTest::newRow("count 4") << true << 4 << false;
    QTest::newRow("count 5") << true << 5 << true;
    QTest::newRow("count 5, no code kept") << false << 5 << false;
}

void RescueCodeReminderTest::reminderOnAppearance() {
    QFETCH(bool, codeKept);
    QFETCH(int, numAuths);
    QFETCH(bool, reminded);

    if (codeKept)
        keepRescueCode(QStringLiteral("123456789012345678901234"));
    // The identity is saved so the screen has one to sign in with; `cleanup` clears it again.
    QVERIFY(Client::shared().save(FixtureIdentity::make().identity()));
    // Prompts caused during setup are dropped, so later checks see only the prompts the screen
    // causes.
    presence_->clearPrompts();

    auto screen = std::make_unique<AuthenticateViewController>();
    AuthenticateViewController* signIn = screen.get();
    TransactionStructure transaction(QStringLiteral("sqrl://example.com/sqrl?nut=1"), true);
    transaction.numAuths = numAuths;
    signIn->setModel(
        AuthenticateModel::make(transaction, NotificationCenter::defaultCenter(), signIn->modelDelegate()));
    // Counts the model's update notifications. In the reminder case at least one must arrive once
    // the transaction is marked as nagged.
    int updates = 0;
    auto observation = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("AuthenticateModel.updated"), [&](const Notification&) { ++updates; });
    // The host takes ownership of the screen. `signIn` stays a plain pointer that is valid only
    // while `host` lives.
    ScreenHost host(std::move(screen));

    const auto nag = [&] {
        return qobject_cast<SelfDismissingNagViewController*>(
            InitialVCChooser::topMostViewController(&host.root()));
    };
    if (!reminded) {
        // No reminder, and no presence prompt: the weight is looked at before the kept code.
        QTRY_COMPARE(signIn->view()->findChild<QLabel*>("authDomainLabel")->text(),
                     QStringLiteral("example.com"));
        QVERIFY(presence_->prompts().isEmpty());
        QVERIFY(!signIn->model()->transactionStruct().nagged);
        QVERIFY(!nag());
        return;
    }
    // The reminder is expected as the top-most controller, found from the host's root.
    QTRY_VERIFY_WITH_TIMEOUT(nag(), 10000);
    // The delay of 2 equals the weight the table above gives for a count of 5.
    QCOMPARE(nag()->imposedDelay(), std::optional(2));
    QCOMPARE(nag()->modalPresentationStyle(), ModalPresentationStyle::FullScreen);
    QTRY_VERIFY(signIn->model()->transactionStruct().nagged);
    QVERIFY(updates > 0);
    QCOMPARE(nag()->view()->findChild<QLabel*>("nagMessage")->text(),
             Bundle::main().localizedString(QStringLiteral("RescueCodeNag")));
    // It goes by itself after its 2 s; the sign-in screen appears again and reminds no more.
    QTRY_VERIFY_WITH_TIMEOUT(!nag(), 8000);
    // Prompts are cleared again, so the final check covers only what happens when the sign-in
    // screen appears a second time.
    presence_->clearPrompts();
    QTRY_VERIFY(signIn->isAppeared());
    // Lets events that were queued by the reappearance run before checking that no second reminder
    // came up.
    QCoreApplication::processEvents();
    QVERIFY(!nag());
    QVERIFY(presence_->prompts().isEmpty());
}

// The scene comes from the registry, as the app would get it, with a one-second delay. It is
// presented without animation over a plain root.
void RescueCodeReminderTest::reminderDismissesItself() {
    auto scene = SceneRegistry::instantiateInitial(QStringLiteral("SelfDismissingNag"));
    auto* nag = qobject_cast<SelfDismissingNagViewController*>(scene.get());
    QVERIFY(nag);
    nag->setImposedDelay(1);
    ScreenHost host(std::make_unique<ViewController>());
    host.root().present(std::move(scene), false);
    QTRY_VERIFY(nag->startedTime());
    // The deadline must lie exactly the imposed delay after the recorded start.
    QCOMPARE(*nag->deadline() - *nag->startedTime(), std::chrono::seconds(1));
    auto* ring = nag->view()->findChild<ZyProgressView*>("progressIndicator");
    QVERIFY(ring);
    // The ring must be caught partway through, strictly between 0 and 1, which shows that it
    // advances with the countdown.
    QTRY_VERIFY(ring->progress() < 1.0f && ring->progress() > 0.0f);
    // A guarded pointer, so the wait below can see the reminder deleted, not just dismissed.
    const QPointer<SelfDismissingNagViewController> watched(nag);
    QTRY_VERIFY_WITH_TIMEOUT(!host.root().presentedViewController(), 5000);
    QTRY_VERIFY(!watched);
}

QTEST_MAIN(RescueCodeReminderTest)
#include "RescueCodeReminderTest.moc"
