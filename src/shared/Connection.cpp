/*
 * Maps each connection kind and each older network status to its display text; a value outside the
 * enums falls through to "No Connection".
 */
#include "shared/Connection.h"

namespace signet {

QString connectionText(Connection connection) {
    switch (connection) {
    // None reads "unavailable" while Unavailable reads "No Connection", so the two differ on
    // screen.
    case Connection::None:
        return QStringLiteral("unavailable");
    case Connection::Unavailable:
        return QStringLiteral("No Connection");
    case Connection::Wifi:
        return QStringLiteral("WiFi");
    case Connection::Cellular:
        return QStringLiteral("Cellular");
    }
    return QStringLiteral("No Connection");
}

QString networkStatusText(NetworkStatus status) {
    switch (status) {
    case NetworkStatus::NotReachable:
        return QStringLiteral("No Connection");
    case NetworkStatus::ReachableViaWiFi:
        return QStringLiteral("WiFi");
    case NetworkStatus::ReachableViaWWAN:
        return QStringLiteral("Cellular");
    }
    return QStringLiteral("No Connection");
}

} // namespace signet
