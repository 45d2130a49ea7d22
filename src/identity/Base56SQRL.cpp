/*
 * The text digits run least significant first. To get that, the bytes are reversed before BaseN's
 * encoding and the text after it. Decoding undoes both reversals in the opposite order.
 */
#include "identity/Base56SQRL.h"

#include <algorithm>

namespace signet {

QString Base56SQRL::encode(const QByteArray& bytes) const {
    QByteArray reversed = bytes;
    std::reverse(reversed.begin(), reversed.end());
    QString text = BaseN::encode(reversed, alphabet());
    std::reverse(text.begin(), text.end());
    return text;
}

std::optional<QByteArray> Base56SQRL::decode(const QString& text) const {
    // The check uses the text's length before any reversing or arithmetic.
    if (text.size() > maximumDecodedLength) {
        return std::nullopt;
    }
    QString reversed = text;
    std::reverse(reversed.begin(), reversed.end());
    auto bytes = decodeToBytes(reversed);
    // When decoding fails, the absent result is passed on unchanged.
    if (bytes) {
        std::reverse(bytes->begin(), bytes->end());
    }
    return bytes;
}

} // namespace signet
