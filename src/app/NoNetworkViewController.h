#pragma once

#include "keeping/InsecureStorage.h"
#include "widgets/ZyBaseViewController.h"

namespace signet {

// Covers the top-most screen while the network is unavailable; the application delegate presents
// and dismisses it. It keeps a copy of the identity list as it was when it was made.
class NoNetworkViewController : public ZyBaseViewController {
    Q_OBJECT
public:
    NoNetworkViewController();

    [[nodiscard]] const InsecureStorage& insecureStorage() const { return insecureStorage_; }

protected:
    void viewDidLoad() override;

private:
    InsecureStorage insecureStorage_;
};

// Registers the shell's own scenes on the "Main" board: "NoNetwork", "OnWifi" and "OnCellular".
void registerShellScenes();

} // namespace signet
