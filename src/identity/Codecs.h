#pragma once

#include "identity/ByteView.h"

#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace signet {

// Hex: two lower-case digits per byte, high nibble first.
[[nodiscard]] QString hexString(ByteView bytes);
// Strict hex decoding (either case, nothing ignored); a text that does not decode gives empty bytes.
[[nodiscard]] QByteArray hexDecodedData(const QString& text);
// Lenient parser: skips a leading "0x", a lone last digit becomes a byte of its own value, any
// non-hex character empties the result.
[[nodiscard]] QByteArray bytesFromHexString(const QString& text);

// Base64url without "=" at the ends.
[[nodiscard]] QString base64URLEncoded(ByteView bytes);
// "+" -> "-", "/" -> "_", then "=" removed from both ends.
[[nodiscard]] QString base64URLEscaped(const QString& text);
// "-" -> "+", "_" -> "/".
[[nodiscard]] QString base64URLUnescaped(const QString& text);
// Appends "=" up to a multiple of four characters.
[[nodiscard]] QString base64Padded(const QString& text);
// Nothing when the text is not base64url (no character is ignored).
[[nodiscard]] std::optional<QByteArray> base64URLDecodedData(const QString& text);
[[nodiscard]] QString replacingCharacter(const QString& text, QChar find, QChar put);

// One decimal text per byte ("0" to "255").
[[nodiscard]] QStringList decimalByteStrings(ByteView bytes);
[[nodiscard]] QString decimalString(ByteView bytes);
// Nothing when the bytes are not valid UTF-8.
[[nodiscard]] std::optional<QString> utf8String(ByteView bytes);

// The characters from offset `from` through offset `to`, both included, counted in
// user-perceived characters; a missing offset means the text's start or end.
[[nodiscard]] QString substring(const QString& text, std::optional<qsizetype> from,
                                std::optional<qsizetype> to);
// Number of user-perceived characters.
[[nodiscard]] qsizetype characterCount(const QString& text);

} // namespace signet
