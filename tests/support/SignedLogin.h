#pragma once

#include "support/FixtureIdentity.h"
#include "support/TestSQRLSite.h"

#include <optional>

namespace signet::testing {

// The set-up the signed-request tests share: a stored identity (with previous identities), held in
// the process's Client with its developed password or locked, and the test site.
struct SignedLogin {
    explicit SignedLogin(int previousIdentities = 0, bool unlocked = true);

    // True when the identity was kept and the site started, then playing scenario when one is given.
    [[nodiscard]] bool start(std::optional<TestSQRLSite::Scenario> scenario = std::nullopt);
    // Saves the identity in the Client and holds its developed password when unlocked; false when
    // the keychain refused it.
    [[nodiscard]] static bool install(const FixtureIdentity& fixture, bool unlocked = true);

    FixtureIdentity fixture;
    TestSQRLSite site;
    bool installed = false;
};

} // namespace signet::testing
