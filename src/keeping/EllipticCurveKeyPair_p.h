#pragma once

#include <QString>
#include <QVariantMap>

namespace signet::EllipticCurveKeyPair {

// Passes "<call>: <dictionary>" to the logger when one is set. The dictionary's description
// shows labels, classes and flags, never key bytes.
void logCall(const char* call, const QVariantMap& attributes);

// Prints the one-time warning when a signature or decryption runs on the main thread.
void warnIfOnMainThread();

} // namespace signet::EllipticCurveKeyPair
