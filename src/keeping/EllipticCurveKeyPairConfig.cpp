/*
 * Keeps one table row per Hash holding its name and its signature and ECIES algorithms. Each
 * lookup function searches the table linearly.
 */
#include "keeping/EllipticCurveKeyPairConfig.h"

#include <array>

namespace signet::EllipticCurveKeyPair {

namespace {

struct HashEntry {
    Hash hash;
    const char* name;
    KeyAlgorithm signature;
    KeyAlgorithm encryption;
};

// Rows follow the enum's order. Index 2 must stay the sha256 row, because entry falls back to it.
constexpr std::array<HashEntry, 5> kHashes = {{
    {Hash::sha1, "sha1", KeyAlgorithm::ECDSASignatureMessageX962SHA1,
     KeyAlgorithm::ECIESEncryptionStandardX963SHA1AESGCM},
    {Hash::sha224, "sha224", KeyAlgorithm::ECDSASignatureMessageX962SHA224,
     KeyAlgorithm::ECIESEncryptionStandardX963SHA224AESGCM},
    {Hash::sha256, "sha256", KeyAlgorithm::ECDSASignatureMessageX962SHA256,
     KeyAlgorithm::ECIESEncryptionStandardX963SHA256AESGCM},
    {Hash::sha384, "sha384", KeyAlgorithm::ECDSASignatureMessageX962SHA384,
     KeyAlgorithm::ECIESEncryptionStandardX963SHA384AESGCM},
    {Hash::sha512, "sha512", KeyAlgorithm::ECDSASignatureMessageX962SHA512,
     KeyAlgorithm::ECIESEncryptionStandardX963SHA512AESGCM},
}};

const HashEntry& entry(Hash hash) {
    for (const auto& candidate : kHashes) {
        if (candidate.hash == hash) {
            return candidate;
        }
    }
    // Reached only for a Hash value not in the table, such as one cast from an integer; that value
    // is then treated as sha256.
    return kHashes[2];
}

} // namespace

QString rawValue(Hash hash) {
    return QString::fromLatin1(entry(hash).name);
}

std::optional<Hash> hashFromRawValue(const QString& text) {
    for (const auto& candidate : kHashes) {
        // Exact, case-sensitive match: "sha384" gives Hash::sha384, while "SHA384" gives nothing.
        if (text == QLatin1String(candidate.name)) {
            return candidate.hash;
        }
    }
    return std::nullopt;
}

KeyAlgorithm signatureAlgorithm(Hash hash) {
    return entry(hash).signature;
}

KeyAlgorithm encryptionAlgorithm(Hash hash) {
    return entry(hash).encryption;
}

} // namespace signet::EllipticCurveKeyPair
