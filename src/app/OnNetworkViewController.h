#pragma once

#include "shared/Connection.h"
#include "widgets/ZyBaseViewController.h"

namespace signet {

// The scenes "OnWifi" and "OnCellular" that the network manager shows while the network is
// reachable: they say through which kind of link.
class OnNetworkViewController : public ZyBaseViewController {
    Q_OBJECT
public:
    // Wifi or Cellular.
    explicit OnNetworkViewController(Connection connection);

    [[nodiscard]] Connection connection() const { return connection_; }

protected:
    void viewDidLoad() override;

private:
    Connection connection_;
};

} // namespace signet
