#pragma once

// What the shell's tests share: their own preferences and keychain, the screens registered as the
// application registers them, and the stored identity switched on and off.

#include "app/NoNetworkViewController.h"
#include "app/ShellServices.h"
#include "keeping/Client.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/keychain/KeychainBackend.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/presence/UserPresence.h"
#include "platform/runtime/UserDefaults.h"
#include "screens/ScreenScenes.h"
#include "support/FixtureIdentity.h"
#include "support/TestServices.h"

#include <memory>
#include <QTemporaryDir>
#include <QTest>

namespace signet::testing {

// Once per test program, before the first use of the shared client.
inline void setUpProcess() {
    registerApplicationServices(Resolver::mainContainer());
    useService<KeychainBackend>(std::make_shared<InMemoryKeychain>());
    useService<UserPresence>(std::make_shared<ScriptedUserPresence>(false));
    registerShellScenes();
    registerScreenScenes();
}

// Fresh preferences for one test; the previous ones go with the directory.
class Preferences {
public:
    Preferences() {
        UserDefaults::setStandardForTesting(
            std::make_unique<UserDefaults>(dir_.filePath(QStringLiteral("signet.ini"))));
    }
    ~Preferences() { UserDefaults::setStandardForTesting(nullptr); }
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

private:
    QTemporaryDir dir_;
};

// Stores the fixture identity as the only identity, or none.
inline void storeIdentity(bool present) {
    std::vector<S4Identity> identities;
    if (present)
        identities.push_back(FixtureIdentity::make().identity());
    QVERIFY(Client::shared().modifyInsecureStorage(
        [&](InsecureStorage& storage) { return storage.setIdentities(std::move(identities)); }));
}

inline QString className(const QObject* object) {
    return object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("(none)");
}

} // namespace signet::testing
