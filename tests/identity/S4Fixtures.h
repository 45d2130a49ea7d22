#pragma once

// Byte images of S4 blocks and containers for the identity tests.

#include "identity/EnScrypt.h"
#include "identity/ProgressIndicator.h"
#include "identity/S4Identity.h"
#include "identity/SQRLAESGCM.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/Resolver.h"
#include "support/JumpingClock.h"

#include <chrono>
#include <memory>
#include <QByteArray>
#include <QStringList>

namespace signet::testing {

// Registers cache as the container's keeper of developed passwords; an empty one keeps nothing.
inline void useDevelopedPasswordCache(S4Type1Record::DevelopedPasswordCache cache) {
    Resolver::mainContainer().registerService<S4Type1Record::DevelopedPasswordCache>(
        [cache = std::move(cache)] { return cache; });
}

inline void putU16(QByteArray& bytes, qsizetype offset, int value) {
    bytes[offset] = static_cast<char>(value & 0xff);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xff);
}

// Distinct, non-zero filler so that misplaced fields show up in comparisons.
inline QByteArray pattern(qsizetype size, int seed) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 31 + seed * 17 + 1) & 0xff);
    }
    return bytes;
}

inline QByteArray type1Bytes(int lengthField = 125, int typeField = 1, int partField = 45,
                             qsizetype size = 125) {
    QByteArray bytes = pattern(size, 1);
    if (size >= 6) {
        putU16(bytes, 0, lengthField);
        putU16(bytes, 2, typeField);
        putU16(bytes, 4, partField);
    }
    return bytes;
}

inline QByteArray type2Bytes(int lengthField = 73, int typeField = 2, qsizetype size = 73) {
    QByteArray bytes = pattern(size, 2);
    if (size >= 4) {
        putU16(bytes, 0, lengthField);
        putU16(bytes, 2, typeField);
    }
    return bytes;
}

// keys previous keys; a length field of -1 is the block's own size.
inline QByteArray type3Bytes(int keys, int lengthField = -1, int typeField = 3, int edition = 7) {
    const qsizetype size = 22 + 32 * keys;
    QByteArray bytes = pattern(size, 3);
    if (size >= 6) {
        putU16(bytes, 0, lengthField < 0 ? static_cast<int>(size) : lengthField);
        putU16(bytes, 2, typeField);
        putU16(bytes, 4, edition);
    }
    return bytes;
}

inline QByteArray container(const QByteArray& blocks) {
    return QByteArray("sqrldata") + blocks;
}

// The texts of the progress indicator notifications posted on this thread while it lives.
class ProgressTexts {
public:
    ProgressTexts()
        : observation_(NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(precentProgressIndicatorName), [this](const Notification& n) {
                  const auto payload = std::any_cast<ProgressIndicatorPayload>(n.object);
                  if (payload.second) {
                      texts_ << *payload.second;
                  }
              })) {}
    ProgressTexts(const ProgressTexts&) = delete;
    ProgressTexts& operator=(const ProgressTexts&) = delete;

    [[nodiscard]] const QStringList& texts() const { return texts_; }

private:
    QStringList texts_;
    NotificationObservation observation_;
};

// A type-3 block whose keys are sealed under imk, as another client would have made it.
inline QByteArray sealedType3Bytes(const QByteArray& imk, const QByteArray& plainKeys, int edition) {
    const int size = 22 + static_cast<int>(plainKeys.size());
    QByteArray head(6, '\0');
    putU16(head, 0, size);
    putU16(head, 2, 3);
    putU16(head, 4, edition);
    const QByteArray zeroIV(12, '\0');
    const auto sealed = aesgcmEncrypt(plainKeys, imk, head, ByteView(zeroIV));
    Q_ASSERT(sealed);
    return head + sealed->cipherText + sealed->tag;
}

} // namespace signet::testing
