/*
 * Prepares the shared Client for signed-request tests, and runs the test site only when the
 * identity was installed.
 */
#include "support/SignedLogin.h"

#include "keeping/Client.h"

namespace signet::testing {

// fixture is declared before installed, so it is built before install reads it.
SignedLogin::SignedLogin(int previousIdentities, bool unlocked)
    : fixture(FixtureIdentity::make(previousIdentities))
    , installed(install(fixture, unlocked)) {}

bool SignedLogin::start(std::optional<TestSQRLSite::Scenario> scenario) {
    if (!installed || !site.start())
        return false;
    if (scenario)
        site.setScenario(*scenario);
    return true;
}

bool SignedLogin::install(const FixtureIdentity& fixture, bool unlocked) {
    const bool saved = Client::shared().save(fixture.identity());
    Client::shared().setSecureStorage(
        unlocked ? SecureStorage{ed25519key::fromString(fixture.developedPasswordHex())} : SecureStorage{});
    return saved;
}

} // namespace signet::testing
