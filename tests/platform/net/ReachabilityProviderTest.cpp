/*
 * Checks the system reachability provider against what QNetworkInformation reports, and checks
 * that the fake provider delivers changes only through its dispatch queue. The system test accepts
 * a loaded network backend or none. The fake test drives a ManualQueue by hand, so the test
 * decides when callbacks run.
 */
#include "platform/net/ReachabilityProvider.h"
#include "platform/net/FakeReachabilityProvider.h"
#include "platform/net/ReachabilityFlags.h"
#include "platform/runtime/Dispatch.h"

#include <QNetworkInformation>
#include <QTest>

using namespace signet;

class ReachabilityProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void systemProviderReportsWhatTheSystemKnows();
    void fakeHandsChangesToItsQueue();
};

void ReachabilityProviderTest::systemProviderReportsWhatTheSystemKnows() {
    auto provider = ReachabilityProvider::forAnyAddress();
    QVERIFY(provider);
    const auto flags = provider->flags();
    QVERIFY(flags);
    // instance() is null when no network information backend is loaded.
    auto* info = QNetworkInformation::instance();
    if (!info) {
        QCOMPARE(*flags, ReachabilityFlag::Reachable); // no backend: taken as reachable
    } else {
        // Disconnected clears Reachable; IsWWAN is set only while connected over a cellular
        // medium.
        const bool disconnected = info->reachability() == QNetworkInformation::Reachability::Disconnected;
        QCOMPARE(bool(*flags & ReachabilityFlag::Reachable), !disconnected);
        QCOMPARE(bool(*flags & ReachabilityFlag::IsWWAN),
                 !disconnected && info->transportMedium() == QNetworkInformation::TransportMedium::Cellular);
    }
    QVERIFY(provider->setCallback([](std::uint32_t) {}));
    QVERIFY(provider->setDispatchQueue(std::make_shared<ManualQueue>()));
    QVERIFY(provider->setDispatchQueue(nullptr));
    QCOMPARE(provider->lastError(), 0);
}

void ReachabilityProviderTest::fakeHandsChangesToItsQueue() {
    FakeReachabilityProvider fake(ReachabilityFlag::Reachable);
    auto queue = std::make_shared<ManualQueue>();
    std::vector<std::uint32_t> told;
    QVERIFY(fake.setCallback([&](std::uint32_t f) { told.push_back(f); }));
    fake.emitChange(0); // no queue yet
    QVERIFY(fake.setDispatchQueue(queue));
    fake.emitChange(ReachabilityFlag::IsWWAN);
    // The change is queued, not delivered; the callback runs only when drain() is called.
    QVERIFY(told.empty());
    queue->drain();
    QCOMPARE(told, std::vector<std::uint32_t>{ReachabilityFlag::IsWWAN});
    // flags() follows the last emitted change.
    QCOMPARE(*fake.flags(), ReachabilityFlag::IsWWAN);
    // After failReadings(9), flags() is empty and lastError() returns 9.
    fake.failReadings(9);
    QVERIFY(!fake.flags());
    QCOMPARE(fake.lastError(), 9);
}

QTEST_GUILESS_MAIN(ReachabilityProviderTest)
#include "ReachabilityProviderTest.moc"
