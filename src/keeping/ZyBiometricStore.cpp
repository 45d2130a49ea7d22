/*
 * Keeps one text per account in the keychain behind user presence. Each operation catches
 * KeychainError and prints its description to stdout. The error then becomes false, nothing, or no
 * effect.
 */
#include "keeping/ZyBiometricStore.h"

#include "platform/keychain/KeychainError.h"

#include <cstdio>

namespace signet {

namespace {

void printError(const KeychainError& error) {
    std::fprintf(stdout, "%s\n", error.localizedDescription().toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

ZyBiometricStore::ZyBiometricStore(QString serviceIdentifier, QString accountName, KeychainItemStore kc)
    : serviceIdentifier(std::move(serviceIdentifier))
    , accountName(std::move(accountName))
    , kc(std::move(kc)) {}

QString ZyBiometricStore::prompt() const {
    // The account name is appended as it stands, so the prompt names the identity being read.
    return QStringLiteral("Authenticate to use identity ") + accountName;
}

bool ZyBiometricStore::store(const QString& text) {
    try {
        kc.accessibilityWithUserPresence(KeychainAccessibility::WhenUnlockedThisDeviceOnly)
            .set(text, accountName);
        return true;
    } catch (const KeychainError& error) {
        printError(error);
        return false;
    }
}

std::optional<QString> ZyBiometricStore::read() {
    try {
        return kc.authenticationPrompt(prompt()).getString(accountName);
    } catch (const KeychainError& error) {
        printError(error);
        return std::nullopt;
    }
}

void ZyBiometricStore::remove() {
    try {
        // A failed removal is only printed, so callers cannot tell it apart from success.
        kc.remove(accountName);
    } catch (const KeychainError& error) {
        printError(error);
    }
}

} // namespace signet
