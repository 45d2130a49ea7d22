/*
 * Holds the key-pair component's shared helpers: a process-wide log handler kept behind a mutex,
 * the key-type constant, a libsodium SHA-256, the per-call log line and a one-time warning for
 * private-key work on the main thread.
 */
#include "keeping/EllipticCurveKeyPair.h"

#include "keeping/EllipticCurveKeyPair_p.h"
#include "platform/keychain/KeyAttributes.h"
#include "platform/runtime/Dispatch.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <sodium.h>

namespace signet::EllipticCurveKeyPair {

namespace {

// Function-local statics are made on first call, so the lock and slot exist even when logging
// starts during static initialisation.
std::mutex& loggerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<Logger>& loggerSlot() {
    static std::optional<Logger> handler;
    return handler;
}

std::atomic_bool mainThreadWarningShown{false};

} // namespace

std::optional<Logger> logger() {
    std::lock_guard lock(loggerMutex());
    return loggerSlot();
}

void setLogger(std::optional<Logger> handler) {
    std::lock_guard lock(loggerMutex());
    loggerSlot() = std::move(handler);
}

const QString& Constants::keyType() {
    static const QString value = KeyAttributeValue::keyTypeECSECPrimeRandom;
    return value;
}

QByteArray sha256(QByteArrayView data) {
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    // An empty view may have a null data pointer, so a valid address is passed instead; with
    // length zero no byte is read.
    static const unsigned char empty = 0;
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()),
                       data.isEmpty() ? &empty : reinterpret_cast<const unsigned char*>(data.data()),
                       static_cast<unsigned long long>(data.size()));
    return digest;
}

// The copied handler is called outside the lock, so a handler that calls setLogger does not
// deadlock on the non-recursive mutex.
void logCall(const char* call, const QVariantMap& attributes) {
    // The handler is taken once, so one replaced meanwhile is not called half-way.
    if (const auto handler = logger()) {
        (*handler)(QString::fromLatin1(call) + QStringLiteral(": ") + describeAttributes(attributes));
    }
}

void warnIfOnMainThread() {
    // The thread is checked before the flag, so calls off the main thread never use up the
    // warning; exchange lets only the first main-thread caller print.
    if (!DispatchQueue::main().isCurrent() || mainThreadWarningShown.exchange(true)) {
        return;
    }
    std::fputs(
        "[WARNING] EllipticCurveKeyPair: Decryption and signing should be done off main thread because "
        "LocalAuthentication may need the thread to show UI. This message is logged only once.\n",
        stdout);
    std::fflush(stdout);
}

} // namespace signet::EllipticCurveKeyPair
