/*
 * Tests a reachability monitor against a fake platform provider whose flags, readings and failures
 * each test scripts. Monitors are built through the helper, which wires them to the fixture's
 * notification center and logs their reachable and unreachable callbacks. The observer added in
 * init appends each posted change notification to the same log, so tests can check the order of
 * callbacks and posts. The main queue is a manual queue installed for testing, so nothing queued
 * to it is delivered until a test drains it.
 */
#include "shared/Reachability.h"
#include "platform/net/FakeReachabilityProvider.h"
#include "platform/net/ReachabilityFlags.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/NotificationCenter.h"
#include "shared/ReachabilityError.h"

#include <QTest>

using namespace signet;
namespace Flag = signet::ReachabilityFlag;

// Lets QTest data columns carry Connection values, which the flag table rows need.
Q_DECLARE_METATYPE(signet::Connection)

class ReachabilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void flagsGiveTheConnection_data();
    void flagsGiveTheConnection();
    void newMonitorReadsOnceOnDemand();
    void connectionTexts();
    void flagsText_data();
    void flagsText();
    void startingPostsOnceOnTheMainQueue();
    void changesFromThePlatformAreTold();
    void oneOffMonitorReleasedEarlyPostsNothing();
    void failedStartsLeaveTheNotifierStopped_data();
    void failedStartsLeaveTheNotifierStopped();
    void readingOnThePrivateQueueDoesNotWaitForItself();
    void systemProviderNeverFails();

private:
    // One log entry: "reachable", "unreachable" or "posted", and the monitor it concerned,
    // compared against the shared pointer's get() but not owned.
    struct Posted {
        QString what;
        Reachability* object;
    };
    // Installed as the main queue in init; cleanup uninstalls it before destroying it, so the main
    // queue never points at a freed object.
    std::unique_ptr<ManualQueue> main_;
    std::unique_ptr<NotificationCenter> center_;
    // Callback entries and notification entries land here in delivery order, which is what lets
    // tests assert callback-before-post.
    std::vector<Posted> log_;
    // Keeps the init observer's registration; cleanup resets it first.
    NotificationObservation observation_;

    // Needs center_ from init. Every monitor built here logs both callbacks with its own address,
    // so a test can match entries to the monitor that produced them.
    std::shared_ptr<Reachability> monitor(const std::shared_ptr<FakeReachabilityProvider>& provider) {
        auto monitor = Reachability::create(provider);
        monitor->setNotificationCenter(*center_);
        monitor->setWhenReachable([this](Reachability& r) { log_.push_back({"reachable", &r}); });
        monitor->setWhenUnreachable([this](Reachability& r) { log_.push_back({"unreachable", &r}); });
        return monitor;
    }
};

// Runs before each test, so every test starts with a fresh queue and center and an empty log.
void ReachabilityTest::init() {
    main_ = std::make_unique<ManualQueue>(QStringLiteral("main"));
    // Installed before any monitor exists, so their main-queue work is held until drain().
    DispatchQueue::setMainForTesting(main_.get());
    center_ = std::make_unique<NotificationCenter>();
    log_.clear();
    // std::any_cast throws std::bad_any_cast if a posted notification carries anything but a
    // Reachability pointer.
    observation_ = center_->addObserver(QStringLiteral("reachabilityChanged"), [this](const Notification& n) {
        log_.push_back({"posted", std::any_cast<Reachability*>(n.object)});
    });
}

// Order matters: the main queue is unset before main_ is freed.
void ReachabilityTest::cleanup() {
    observation_.reset();
    DispatchQueue::setMainForTesting(nullptr);
    main_.reset();
}

// Per the rows, Reachable alone gives Wifi and adding IsWWAN gives Cellular unless cellular is
// disallowed. ConnectionRequired gives Unavailable unless ConnectionOnTraffic or
// ConnectionOnDemand is also set and InterventionRequired is not.
void ReachabilityTest::flagsGiveTheConnection_data() {
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<bool>("allowsCellular");
    QTest::addColumn<Connection>("connection");
    // Every listed flag except Reachable, showing that no combination without Reachable yields a
    // connection.
    const quint32 all = Flag::TransientConnection | Flag::ConnectionRequired | Flag::ConnectionOnTraffic |
                        Flag::InterventionRequired | Flag::ConnectionOnDemand | Flag::IsLocalAddress |
                        Flag::IsDirect | Flag::IsWWAN;
    QTest::newRow("nothing") << 0u << true << Connection::Unavailable;
    QTest::newRow("everything but reachable") << all << true << Connection::Unavailable;
    QTest::newRow("reachable") << quint32(Flag::Reachable) << true << Connection::Wifi;
    QTest::newRow("reachable over WWAN") << (Flag::Reachable | Flag::IsWWAN) << true << Connection::Cellular;
    QTest::newRow("WWAN without cellular")
        << (Flag::Reachable | Flag::IsWWAN) << false << Connection::Unavailable;
    QTest::newRow("connection required")
        << (Flag::Reachable | Flag::ConnectionRequired) << true << Connection::Unavailable;
    QTest::newRow("required, on traffic")
        << (Flag::Reachable | Flag::ConnectionRequired | Flag::ConnectionOnTraffic) << true
        << Connection::Wifi;
    QTest::newRow("required, on demand")
        << (Flag::Reachable | Flag::ConnectionRequired | Flag::ConnectionOnDemand) << true
        << Connection::Wifi;
    QTest::newRow("required, on traffic, intervention")
        << (Flag::Reachable | Flag::ConnectionRequired | Flag::ConnectionOnTraffic |
            Flag::InterventionRequired)
        << true << Connection::Unavailable;
}

// The three boolean queries must agree with connection() for every row.
void ReachabilityTest::flagsGiveTheConnection() {
    QFETCH(quint32, flags);
    QFETCH(bool, allowsCellular);
    QFETCH(Connection, connection);
    auto reachability = monitor(std::make_shared<FakeReachabilityProvider>(flags));
    reachability->setAllowsCellularConnection(allowsCellular);
    QCOMPARE(reachability->connection(), connection);
    QCOMPARE(reachability->isReachable(), connection != Connection::Unavailable);
    QCOMPARE(reachability->isReachableViaCellular(), connection == Connection::Cellular);
    QCOMPARE(reachability->isReachableViaWiFi(), connection == Connection::Wifi);
}

// A fresh monitor holds no flags and is not running; description() answers without reading. The
// first connection() reads the provider once, later calls reuse the stored flags, and
// description() then shows the flags text.
void ReachabilityTest::newMonitorReadsOnceOnDemand() {
    auto provider = std::make_shared<FakeReachabilityProvider>(Flag::Reachable);
    auto reachability = monitor(provider);
    QVERIFY(!reachability->flags());
    QVERIFY(!reachability->notifierRunning());
    QCOMPARE(reachability->description(), QString("unavailable flags"));
    QCOMPARE(provider->readings(), 0);
    QCOMPARE(reachability->connection(), Connection::Wifi);
    QCOMPARE(provider->readings(), 1);
    QCOMPARE(reachability->connectionText(), QString("WiFi"));
    QCOMPARE(provider->readings(), 1);
    QCOMPARE(reachability->description(), QString("-R -------"));
}

// None and Unavailable have different texts: "unavailable" versus "No Connection".
void ReachabilityTest::connectionTexts() {
    QCOMPARE(connectionText(Connection::None), QString("unavailable"));
    QCOMPARE(connectionText(Connection::Unavailable), QString("No Connection"));
    QCOMPARE(connectionText(Connection::Wifi), QString("WiFi"));
    QCOMPARE(connectionText(Connection::Cellular), QString("Cellular"));
    QCOMPARE(networkStatusText(NetworkStatus::NotReachable), QString("No Connection"));
    QCOMPARE(networkStatusText(NetworkStatus::ReachableViaWiFi), QString("WiFi"));
    QCOMPARE(networkStatusText(NetworkStatus::ReachableViaWWAN), QString("Cellular"));
}

// Each flag has a fixed position showing its letter or '-', with a space after the first two.
// IsWWAN gives the first 'W', IsDirect the last 'd', TransientConnection the 't' and
// ConnectionOnDemand the 'D'.
void ReachabilityTest::flagsText_data() {
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0u << "-- -------";
    QTest::newRow("all") << 0x7003fu << "WR ctiCDld";
    QTest::newRow("WWAN and direct") << (Flag::IsWWAN | Flag::IsDirect) << "W- ------d";
    QTest::newRow("transient, on demand")
        << (Flag::TransientConnection | Flag::ConnectionOnDemand) << "-- -t--D--";
}

void ReachabilityTest::flagsText() {
    QFETCH(quint32, flags);
    QFETCH(QString, text);
    QCOMPARE(Reachability::flagsText(flags), text);
}

// Starting registers a callback and dispatch queue with the provider and reads once. The reachable
// callback and then the post reach the log only when main is drained.
void ReachabilityTest::startingPostsOnceOnTheMainQueue() {
    auto provider = std::make_shared<FakeReachabilityProvider>(Flag::Reachable);
    auto reachability = monitor(provider);
    reachability->startNotifier();
    QVERIFY(reachability->notifierRunning());
    QVERIFY(provider->hasCallback());
    QVERIFY(provider->hasDispatchQueue());
    QVERIFY(log_.empty()); // delivered later, on the main queue
    main_->drain();
    QCOMPARE(log_.size(), 2u);
    QCOMPARE(log_[0].what, QString("reachable"));
    QCOMPARE(log_[1].what, QString("posted"));
    QCOMPARE(log_[1].object, reachability.get());

    // A second start while running reads nothing more and delivers nothing.
    reachability->startNotifier();
    main_->drain();
    QCOMPARE(log_.size(), 2u);
    QCOMPARE(provider->readings(), 1);

    // Stopping clears the provider's callback and queue but keeps the stored flags, so a restart
    // that reads the same flags delivers nothing.
    reachability->stopNotifier();
    QVERIFY(!provider->hasCallback());
    QVERIFY(!provider->hasDispatchQueue());
    QVERIFY(reachability->flags()); // stopping keeps them
    reachability->startNotifier();
    main_->drain();
    QCOMPARE(log_.size(), 2u); // unchanged flags
}

// emitChange runs the provider's stored callback on its dispatch queue; equal flags queue nothing
// on main, while a drop to 0 gives the unreachable callback, then the post.
void ReachabilityTest::changesFromThePlatformAreTold() {
    auto provider = std::make_shared<FakeReachabilityProvider>(Flag::Reachable);
    auto reachability = monitor(provider);
    reachability->startNotifier();
    main_->drain();
    log_.clear();

    provider->emitChange(Flag::Reachable); // equal flags
    // The empty sync waits until the private queue has handled the change; without it, the drain
    // could run before anything is queued to main.
    provider->lastDispatchQueue()->sync([] {});
    QCOMPARE(main_->drain(), 0u);

    provider->emitChange(0);
    provider->lastDispatchQueue()->sync([] {});
    main_->drain();
    QCOMPARE(log_.size(), 2u);
    QCOMPARE(log_[0].what, QString("unreachable"));
    QCOMPARE(log_[0].object, reachability.get());
    QCOMPARE(log_[1].what, QString("posted"));
    QCOMPARE(reachability->connection(), Connection::Unavailable);
}

// The first on-demand reading counts as a change and queues one delivery. Releasing the monitor
// before the drain must leave the log empty.
void ReachabilityTest::oneOffMonitorReleasedEarlyPostsNothing() {
    auto provider = std::make_shared<FakeReachabilityProvider>(Flag::Reachable);
    auto reachability = monitor(provider);
    QCOMPARE(reachability->connection(), Connection::Wifi);
    QCOMPARE(main_->pending(), 1u); // the first reading is a change
    reachability.reset();
    main_->drain();
    QVERIFY(log_.empty());
}

// failing picks the step the provider fails: 0 callback, 1 queue, 2 readings. Platform codes 41,
// 42 and 43 make the expected code 41 + failing.
void ReachabilityTest::failedStartsLeaveTheNotifierStopped_data() {
    QTest::addColumn<int>("failing");
    QTest::addColumn<int>("code");
    QTest::newRow("callback") << 0 << int(ReachabilityError::Code::UnableToSetCallback);
    QTest::newRow("queue") << 1 << int(ReachabilityError::Code::UnableToSetDispatchQueue);
    QTest::newRow("flags") << 2 << int(ReachabilityError::Code::UnableToGetFlags);
}

// Whichever step fails, start must throw the matching error and leave the notifier stopped, with
// no callback or queue left on the provider.
void ReachabilityTest::failedStartsLeaveTheNotifierStopped() {
    QFETCH(int, failing);
    QFETCH(int, code);
    auto provider = std::make_shared<FakeReachabilityProvider>(Flag::Reachable);
    if (failing == 0)
        provider->failSetCallback(41);
    else if (failing == 1)
        provider->failSetDispatchQueue(42);
    else
        provider->failReadings(43);
    auto reachability = monitor(provider);
    try {
        reachability->startNotifier();
        QFAIL("started");
    } catch (const ReachabilityError& error) {
        QCOMPARE(int(error.code()), code);
        QCOMPARE(error.platformCode(), 41 + failing);
    }
    QVERIFY(!reachability->notifierRunning());
    QVERIFY(!provider->hasCallback());
    QVERIFY(!provider->hasDispatchQueue());
    // Only a failed reading leaves the monitor Unavailable; after the other failures a later read
    // still sees Reachable and gives Wifi.
    QCOMPARE(reachability->connection(), failing == 2 ? Connection::Unavailable : Connection::Wifi);
}

// After a failed start stores no flags, connection() is called from work already running on the
// provider's queue and must finish there, reading the new flags as Cellular.
void ReachabilityTest::readingOnThePrivateQueueDoesNotWaitForItself() {
    auto provider = std::make_shared<FakeReachabilityProvider>();
    provider->failReadings(1);
    auto reachability = monitor(provider);
    QVERIFY_THROWS_EXCEPTION(ReachabilityError, reachability->startNotifier());
    QVERIFY(!reachability->flags());
    provider->setFlags(Flag::Reachable | Flag::IsWWAN);
    Connection seen = Connection::None;
    provider->lastDispatchQueue()->sync([&] { seen = reachability->connection(); });
    QCOMPARE(seen, Connection::Cellular);
}

// Uses the platform's own provider and default main queue; checks only that reading and a start
// and stop succeed.
void ReachabilityTest::systemProviderNeverFails() {
    DispatchQueue::setMainForTesting(nullptr);
    auto reachability = Reachability::create();
    reachability->setNotificationCenter(*center_);
    QVERIFY(reachability->connection() != Connection::None);
    QVERIFY(reachability->flags());
    reachability->startNotifier();
    QVERIFY(reachability->notifierRunning());
    reachability->stopNotifier();
}

QTEST_GUILESS_MAIN(ReachabilityTest)
#include "ReachabilityTest.moc"
