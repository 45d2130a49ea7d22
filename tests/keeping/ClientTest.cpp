/*
 * Checks the shared Client, which holds an insecure identity list stored in the keychain and a
 * secure storage that can hold a developed password. The keychain backend is an in-memory one
 * whose writes can be made to fail, and initTestCase seeds it with two identities before
 * Client::shared() is first called. Tests run in order against that single shared client: its
 * creation from the seeded list, saves from many threads, dropping the held password when the
 * default identity changes, and how failed writes and failed loads are reported.
 */
#include "keeping/Client.h"
#include "keeping/KeepingServices.h"
#include "keeping/ZyKeychain.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/keychain/KeychainItemStore.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/PlatformServices.h"
#include "support/TestServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <thread>
#include <vector>

using namespace signet;

namespace {

// An identity with only its uuid set, which is enough to tell entries apart.
S4Identity identity(const QString& uuid) {
    S4Identity value;
    value.uuid = uuid;
    return value;
}

// The held developed password as a string, or nothing when no password is held.
std::optional<QString> held() {
    return Client::shared().secureStorage()->developedPassword
               ? std::optional(Client::shared().secureStorage()->developedPassword->string())
               : std::nullopt;
}

// Puts a fixed 32-byte password into secure storage through the client's modify call.
void hold() {
    Client::shared().modifySecureStorage([](std::optional<SecureStorage>& storage) {
        storage->developedPassword = ed25519key(ByteView(QByteArray(32, '\x11')));
    });
}

} // namespace

class ClientTest : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<InMemoryKeychain> keychain_ = std::make_shared<InMemoryKeychain>();

private Q_SLOTS:
    // The backend is installed before anything asks for the client.
    void initTestCase() {
        registerPlatformServices(Resolver::mainContainer());
        registerKeepingServices(Resolver::mainContainer());
        testing::useService<KeychainBackend>(keychain_);
        testing::useService<UserPresence>(std::make_shared<ScriptedUserPresence>());
        const KeychainItemStore store(ZyKeychain::bundleIdentifier(), keychain_);
        const QJsonArray list{identity(QStringLiteral("FIRST")).toJson(),
                              identity(QStringLiteral("SECOND")).toJson()};
        // Written as synchronizable under the identities account, where the client reads its list
        // when it is created.
        store.synchronizable(true).set(QString::fromUtf8(QJsonDocument(list).toJson()),
                                       QString::fromLatin1(InsecureStorage::identitiesAccount));
    }

    void createdOnceFromTheStoredList() {
        // Eight threads race for the first access, and each records the address it got.
        std::vector<Client*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (auto& slot : seen) {
            threads.emplace_back([&slot] { slot = &Client::shared(); });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        for (Client* client : seen) {
            // Every thread saw the same instance, so the client was created only once.
            QCOMPARE(client, &Client::shared());
        }
        const auto identities = Client::shared().insecureStorage().identities();
        QCOMPARE(identities.size(), std::size_t(2));
        // The seeded order is kept, with FIRST in front.
        QCOMPARE(identities.front().uuid, QStringLiteral("FIRST"));
        QVERIFY(Client::shared().secureStorage());
        // A freshly created client holds no password.
        QCOMPARE(held(), std::nullopt);
    }

    void changesFromManyThreadsAreAllKept() {
        // Starting from an empty list makes the expected total exactly the number of saves.
        Client::shared().setInsecureStorage(InsecureStorage::empty());
        constexpr int threadCount = 6;
        constexpr int savesEach = 5;
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            // Each save uses a unique uuid, T<thread>-<index>, and is interleaved with a password
            // write and a read, so any lost update would show up as a smaller count.
            threads.emplace_back([t] {
                for (int i = 0; i < savesEach; ++i) {
                    (void)Client::shared().save(identity(QStringLiteral("T%1-%2").arg(t).arg(i)));
                    hold();
                    (void)Client::shared().insecureStorage().defaultIdentity();
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        // 6 threads times 5 saves: all 30 entries must be in memory and in the stored JSON array.
        QCOMPARE(Client::shared().insecureStorage().identities().size(),
                 std::size_t(threadCount * savesEach));
        const auto stored = KeychainItemStore(ZyKeychain::bundleIdentifier(), keychain_)
                                .getString(QString::fromLatin1(InsecureStorage::identitiesAccount));
        QCOMPARE(QJsonDocument::fromJson(stored->toUtf8()).array().size(), threadCount * savesEach);
    }

    void newDefaultIdentityDropsTheHeldPassword() {
        (void)Client::shared().save(identity(QStringLiteral("DEFAULT")));
        // DEFAULT has just been saved, and a password is now held for it.
        hold();
        // Appending at the end keeps the default identity unchanged, so the password stays held.
        Client::shared().modifyInsecureStorage([](InsecureStorage& storage) {
            auto identities = storage.identities();
            identities.push_back(identity(QStringLiteral("LAST")));
            return storage.setIdentities(identities);
        });
        QVERIFY(held());
        // Emptying the list changes the default identity, which drops the held password.
        Client::shared().modifyInsecureStorage(
            [](InsecureStorage& storage) { return storage.setIdentities({}); });
        QCOMPARE(held(), std::nullopt);
    }

    void failedWritesAreReported() {
        keychain_->setFailing(true);
        const bool saved = Client::shared().save(identity(QStringLiteral("UNSAVED")));
        keychain_->setFailing(false);
        QVERIFY(!saved);
        // The failed write is reported, yet the in-memory list already has the new identity as its
        // default.
        QCOMPARE(Client::shared().insecureStorage().defaultIdentity()->uuid, QStringLiteral("UNSAVED"));
    }

    void unreachableStoreIsAnErrorNotAnEmptyList() {
        const KeychainItemStore store(ZyKeychain::bundleIdentifier(), keychain_);
        const QString account = QString::fromLatin1(InsecureStorage::identitiesAccount);
        store.synchronizable(true).set(
            QString::fromUtf8(QJsonDocument(QJsonArray{identity(QStringLiteral("KEPT")).toJson()}).toJson()),
            account);
        keychain_->setFailing(true);
        // A new InsecureStorage loads while the backend is failing, so its load reports an error
        // instead of an empty list.
        InsecureStorage storage;
        const std::optional<KeychainError> error = storage.loadError();
        // Saving is refused while the list is unloaded, so the stored KEPT entry is not
        // overwritten by a one-entry list.
        const bool saved = storage.save(identity(QStringLiteral("NEW")));
        keychain_->setFailing(false);
        QVERIFY(error);
        QCOMPARE(error->code(), KeychainErrorCode::Unavailable);
        QVERIFY(!saved);

        // Once loading succeeds, the refused save is written ahead of the kept entry: NEW at index
        // 0 and KEPT at index 1.
        QVERIFY(storage.retryLoad());
        const QJsonArray stored = QJsonDocument::fromJson(store.getString(account)->toUtf8()).array();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).toObject().value(QStringLiteral("uuid")).toString(), QStringLiteral("NEW"));
        QCOMPARE(stored.at(1).toObject().value(QStringLiteral("uuid")).toString(), QStringLiteral("KEPT"));
    }
};

QTEST_GUILESS_MAIN(ClientTest)
#include "ClientTest.moc"
