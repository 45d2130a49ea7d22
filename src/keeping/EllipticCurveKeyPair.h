#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The component that keeps one P-256 key pair per configuration in the keychain and signs,
// verifies, encrypts and decrypts with it. This header holds what its parts share.
namespace signet::EllipticCurveKeyPair {

using Logger = std::function<void(const QString&)>;

// The process-wide handler that is given one line before each keychain call; absent at start.
[[nodiscard]] std::optional<Logger> logger();
void setLogger(std::optional<Logger> handler);

namespace Constants {
[[nodiscard]] const QString& keyType();
inline constexpr std::uint8_t noCompression = 0x04;
// The SubjectPublicKeyInfo header of an id-ecPublicKey key on prime256v1, before the point.
inline constexpr std::array<std::uint8_t, 26> x9_62PublicKeyHeader = {
    0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01,
    0x06, 0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00,
};
} // namespace Constants

// The 32-byte SHA-256 digest of the bytes.
[[nodiscard]] QByteArray sha256(QByteArrayView data);

} // namespace signet::EllipticCurveKeyPair
