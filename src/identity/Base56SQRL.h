#pragma once

#include "identity/BaseN.h"

namespace signet {

// The textual identity's codec: the bytes read as one little-endian number, written least
// significant digit first ("2", digit 0, fills the end).
class Base56SQRL : public BaseN {
public:
    static inline const QString ALPHABET =
        QStringLiteral("23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz");

    // The longest text a real identity gives: its type-2 block and a type-3 block of four keys
    // (73 + 150 bytes) take 308 digits. Decoding time grows with the square of the length, so
    // longer texts are refused before any arithmetic.
    static inline constexpr qsizetype maximumDecodedLength = 308;

    Base56SQRL()
        : BaseN(ALPHABET) {}

    using BaseN::encode;
    [[nodiscard]] QString encode(const QByteArray& bytes) const override;
    // Nothing for a text longer than maximumDecodedLength.
    [[nodiscard]] std::optional<QByteArray> decode(const QString& text) const override;
};

} // namespace signet
