/*
 * Reads the rescue code kept on this device. The keychain item's archive holds ECIES cipher text,
 * which is decrypted with the private key of the rescue-code key pair. That pair's manager is
 * built from a configuration that depends on whether a secure element with biometrics is
 * available. The keychain is read before the key is touched, so a missing item never costs a
 * presence prompt.
 */
#include "keeping/PersistedRescueCode.h"

#include "keeping/EllipticCurveKeyPair.h"
#include "keeping/EllipticCurveKeyPairDevice.h"
#include "keeping/EllipticCurveKeyPairError.h"
#include "platform/runtime/Bundle.h"

#include <cstdio>

namespace signet {

namespace {

using namespace EllipticCurveKeyPair;

// A key bound to a secure element needs one; where there is none the key lives in the keychain
// behind a presence check alone.
bool useSecureEnclave() {
    return AuthenticationContext::secureEnclaveAvailable() &&
           AuthenticationContext().canEvaluatePolicy(
               AuthenticationPolicy::DeviceOwnerAuthenticationWithBiometrics);
}

Config rescueCodeConfig() {
    const QString bundle = Bundle::main().identifier();
    // With the secure element, the private key also needs the privateKeyUsage flag. The public key
    // carries no access flags either way.
    const std::uint64_t privateFlags =
        useSecureEnclave() ? (AccessControlFlags::privateKeyUsage | AccessControlFlags::userPresence)
                           : AccessControlFlags::userPresence;
    return Config{
        bundle + QStringLiteral(".SQRLRescueCodePublicKey"),
        bundle + QStringLiteral(".SQRLRescueCodePrivateKey"),
        PersistedRescueCode::kOperationPrompt,
        AccessControl(KeyProtection::afterFirstUnlockThisDeviceOnly, AccessControlFlags::none),
        AccessControl(KeyProtection::afterFirstUnlockThisDeviceOnly, privateFlags),
        std::nullopt,
        std::nullopt,
        useSecureEnclave() ? Token::secureEnclave : Token::keychain,
    };
}

} // namespace

PersistedRescueCode::PersistedRescueCode()
    : keypair(makeKeyPairManager())
    , context(AuthenticationContext::make())
    , backingstore(KeychainItemStore(Bundle::main().identifier())
                       .accessibility(KeychainAccessibility::WhenUnlocked)
                       .synchronizable(false),
                   kAccount) {}

Manager PersistedRescueCode::makeKeyPairManager() {
    // Each message gets a newline and stdout is flushed at once, so every line appears even if the
    // process ends soon after.
    setLogger([](const QString& message) {
        std::fputs(message.toUtf8().append('\n').constData(), stdout);
        std::fflush(stdout);
    });
    return Manager(rescueCodeConfig());
}

std::optional<SecureBytes> PersistedRescueCode::read() {
    // No item: no prompt and no key pair made.
    const std::optional<QByteArray> ciphertext = backingstore.value();
    if (!ciphertext) {
        return std::nullopt;
    }
    try {
        // Getting the private key is where the presence check happens. Any key-pair Error,
        // including a refusal, gives an absent result, the same as a missing item.
        const auto privateKey = keypair.privateKey(context);
        return keypair.helper().decrypt(*ciphertext, *privateKey, Hash::sha256);
    } catch (const EllipticCurveKeyPair::Error&) {
        return std::nullopt;
    }
}

} // namespace signet
