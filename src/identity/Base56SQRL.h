#pragma once

#include "identity/BaseN.h"

namespace signet {

// The textual identity's codec: the bytes read as one little-endian number, written least
// significant digit first ("2", digit 0, fills the end).
class Base56SQRL : public BaseN {
public:
    static inline const QString ALPHABET =
        QStringLiteral("23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz");

    Base56SQRL()
        : BaseN(ALPHABET) {}

    using BaseN::encode;
    [[nodiscard]] QString encode(const QByteArray& bytes) const override;
    [[nodiscard]] std::optional<QByteArray> decode(const QString& text) const override;
};

} // namespace signet
