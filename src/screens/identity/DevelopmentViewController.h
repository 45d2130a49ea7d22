#pragma once

#include "keeping/InsecureStorage.h"
#include "widgets/ZyBaseViewController.h"

namespace signet {

// A screen for developers: opens the identity-administration tabs, and stores and reads back a
// test text through the keychain store that sits behind user presence. Offered only when the
// environment variable developerSwitch is set to 1.
class DevelopmentViewController : public ZyBaseViewController {
    Q_OBJECT
public:
    static inline constexpr char developerSwitch[] = "SIGNET_DEVELOPMENT_SCREEN";
    static inline constexpr char testAccountName[] = "devtt";
    static inline constexpr char testText[] = "20201007";

    DevelopmentViewController();

    [[nodiscard]] static bool isEnabled();

    // A copy of the stored identities, taken when the screen is made.
    InsecureStorage insecureStorage;

    // Pushes a new identity-administration screen onto the navigation controller.
    void showbackup();
    // Stores the test text behind user presence, reads it back and prints it; nothing is printed
    // when the read fails. Returns what was read.
    std::optional<QString> abutton();

protected:
    void viewDidLoad() override;
};

} // namespace signet
