#pragma once

#include <QString>

namespace signet {

class Logger;

// The service name and log category shared by the keychain helpers.
struct ZyKeychain {
    enum class KeyChainEntryTypes { LocalOnly, iCloudSync };
    enum class KeyChainProtectionType { LocalOnly, iCloudSync };

    // The main bundle's identifier, read once.
    [[nodiscard]] static const QString& bundleIdentifier();
    // Category "ZyKeychain".
    [[nodiscard]] static const Logger& log();
};

} // namespace signet
