#pragma once

#include "app/ZyRootViewController.h"
#include "identity/ByteView.h"
#include "identity/EnScrypt.h"
#include "identity/S4Identity.h"
#include "identity/S4Type1Record.h"
#include "identity/SecureBytes.h"
#include "platform/runtime/UserDefaults.h"
#include "support/FixtureIdentity.h"
#include "support/ToastTexts.h"
#include "uikit/NavigationController.h"
#include "uikit/Window.h"
#include "widgets/Toast.h"

#include <memory>
#include <optional>
#include <QStringList>
#include <QTemporaryDir>

namespace signet::testing {

// The fixture identity with its password block sealed again, so that the password opens it after
// the given number of EnScrypt iterations (one is fast; more make the check last).
inline S4Identity passwordIdentity(const testing::FixtureIdentity& fixture, const QString& password,
                                   int iterations = 1) {
    S4Identity identity = fixture.identity();
    S4Type1Record& block = *identity.type1Record;
    if (!block.decryptInPlace(ByteView(fixture.developedPassword)))
        return {};
    block.scryptIterationCount = iterations;
    const std::optional<SecureBytes> developed =
        EnScrypt::forIterations(iterations, SecureBytes::fromUtf8(password), block.scryptRandomSalt.bytes(),
                                EnScrypt::defaultN, EnScrypt::defaultR, EnScrypt::defaultP);
    if (!developed || !block.seal(*developed))
        return {};
    return identity;
}

// Preferences of the test's own, in a temporary file, of a launch that is not the first.
class LaterLaunchDefaults {
public:
    LaterLaunchDefaults() {
        UserDefaults::setStandardForTesting(std::make_unique<UserDefaults>(dir_.filePath("defaults.ini")));
        UserDefaults::standard().setValue(QStringLiteral("Onboarding.hasRunBefore"), true);
    }
    ~LaterLaunchDefaults() { UserDefaults::setStandardForTesting(nullptr); }
    LaterLaunchDefaults(const LaterLaunchDefaults&) = delete;
    LaterLaunchDefaults& operator=(const LaterLaunchDefaults&) = delete;

private:
    QTemporaryDir dir_;
};

// A window whose root container shows the given screen, as the application's does.
class ScreenHost {
public:
    explicit ScreenHost(std::unique_ptr<ViewController> first) {
        auto root = std::make_unique<ZyRootViewController>(std::move(first));
        root_ = root.get();
        window_.setRootViewController(std::move(root));
        window_.resize(480, 800);
        window_.makeKeyAndVisible();
    }

    [[nodiscard]] ZyRootViewController& root() const { return *root_; }
    // The screen at the root of what the container shows.
    [[nodiscard]] ViewController* shown() const {
        NavigationController* navigation = root_->current();
        const auto screens = navigation ? navigation->viewControllers() : std::vector<ViewController*>{};
        return screens.empty() ? nullptr : screens.front();
    }
    template <typename Screen> [[nodiscard]] Screen* shownAs() const {
        return qobject_cast<Screen*>(shown());
    }

private:
    Window window_;
    ZyRootViewController* root_ = nullptr;
};

} // namespace signet::testing
