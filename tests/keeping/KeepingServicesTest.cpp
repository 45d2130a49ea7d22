/*
 * Checks, in a process where the shared Client has not yet been used, that creating an
 * S4Type1Record with a password leaves a biometric encrypted developed password in the Client's
 * insecure storage.
 */
#include "keeping/KeepingServices.h"
#include "identity/S4Type1Record.h"
#include "keeping/Client.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/PlatformServices.h"
#include "platform/runtime/Resolver.h"
#include "support/KeepingTestSupport.h"
#include "support/TestServices.h"

#include <QtTest>

using namespace signet;
using namespace signet::testing;

// A process of its own: nothing has asked for the Client before the block is made.
class KeepingServicesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        registerPlatformServices(Resolver::mainContainer());
        registerKeepingServices(Resolver::mainContainer());
        // The keychain backend and user presence are replaced before any test runs, so the record
        // goes to an InMemoryKeychain and presence answers come from the script.
        useService<KeychainBackend>(std::make_shared<InMemoryKeychain>());
        useService<UserPresence>(std::make_shared<ScriptedUserPresence>());
    }

    void aNewBlockKeepsItsDevelopedPasswordBeforeTheClientIsFirstUsed() {
        const auto record = S4Type1Record::create(ByteView(randomBytes(32)), QStringLiteral("correct horse"),
                                                  true, nullptr, jumpingClock());
        QVERIFY(record);
        // The record must be found through Client::shared(), the first call made to it in this
        // process.
        QVERIFY(Client::shared().insecureStorage().biometricEncryptedDevelopedPassword());
    }
};

QTEST_GUILESS_MAIN(KeepingServicesTest)
#include "KeepingServicesTest.moc"
