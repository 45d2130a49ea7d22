#pragma once

#include <QString>

namespace signet {

// The kind of link the network is reached through. Nothing produces None; it reads "unavailable".
enum class Connection { None, Unavailable, Wifi, Cellular };

[[nodiscard]] QString connectionText(Connection connection);

// An older three-valued status with the same texts; nothing produces it.
enum class NetworkStatus { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

[[nodiscard]] QString networkStatusText(NetworkStatus status);

} // namespace signet
