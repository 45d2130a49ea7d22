/*
 * Text codecs for byte data: hex in a strict and a lenient form, base64url with and without
 * padding, decimal byte lists, UTF-8 checking, and counting and slicing text by user-perceived
 * characters. Byte input arrives as ByteView, so the same functions take plain and wiping buffers.
 * Hex encoding and strict decoding go through libsodium, base64 through QByteArray.
 * base64URLDecodedData builds on base64Padded and base64URLUnescaped, and base64Padded,
 * characterCount and substring take their character positions from characterBoundaries.
 */
#include "identity/Codecs.h"

#include "identity/SecureBytes.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <sodium.h>
#include <vector>

namespace signet {

namespace {

int hexNibble(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

bool isBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Offsets of the user-perceived character boundaries, the text's end included.
std::vector<qsizetype> characterBoundaries(const QString& text) {
    std::vector<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder starts at offset 0, and toNextBoundary gives -1 once no boundary is left, which
    // ends the loop. For "ab" the offsets are 0, 1, 2.
    for (qsizetype position = 0; position >= 0; position = finder.toNextBoundary()) {
        boundaries.push_back(position);
    }
    // Adds the end offset when the finder did not report it, so each pair of neighbouring entries
    // brackets one character.
    if (boundaries.empty() || boundaries.back() != text.size()) {
        boundaries.push_back(text.size());
    }
    return boundaries;
}

} // namespace

QString hexString(ByteView bytes) {
    if (bytes.empty()) {
        return {};
    }
    // sodium_bin2hex writes a terminating NUL and needs room for it. chop then drops that byte.
    QByteArray hex(static_cast<qsizetype>(bytes.size() * 2 + 1), '\0');
    sodium_bin2hex(hex.data(), static_cast<std::size_t>(hex.size()), bytes.data(), bytes.size());
    hex.chop(1);
    return QString::fromLatin1(hex);
}

QByteArray hexDecodedData(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    const QByteArray hex = text.toUtf8();
    QByteArray bytes(hex.size() / 2 + 1, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    const int rc =
        sodium_hex2bin(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<std::size_t>(bytes.size()),
                       hex.constData(), static_cast<std::size_t>(hex.size()), nullptr, &length, &end);
    // With no ignore set, parsing stops at the first non-hex character. Comparing end with the
    // text's end turns such a stop, as at "z" in "12z4", into empty bytes.
    if (rc != 0 || end != hex.constData() + hex.size()) {
        return {};
    }
    bytes.truncate(static_cast<qsizetype>(length));
    return bytes;
}

QByteArray bytesFromHexString(const QString& text) {
    qsizetype start = text.startsWith(QLatin1String("0x")) ? 2 : 0;
    QByteArray bytes;
    bytes.reserve((text.size() - start + 1) / 2);
    int high = -1;
    for (qsizetype i = start; i < text.size(); ++i) {
        const int nibble = hexNibble(text.at(i));
        if (nibble < 0) {
            return {};
        }
        // A pending high nibble waits for its partner: "0xabc" gives 0xab, then the lone c becomes
        // 0x0c.
        if (high < 0) {
            high = nibble;
        } else {
            bytes.append(static_cast<char>((high << 4) | nibble));
            high = -1;
        }
    }
    if (high >= 0) {
        bytes.append(static_cast<char>(high));
    }
    return bytes;
}

QString base64URLEncoded(ByteView bytes) {
    return base64URLEscaped(QString::fromLatin1(bytes.toByteArray().toBase64()));
}

QString base64URLEscaped(const QString& text) {
    QString escaped = replacingCharacter(replacingCharacter(text, u'+', u'-'), u'/', u'_');
    qsizetype first = 0;
    qsizetype last = escaped.size();
    // Strips "=" from both ends, then returns the middle.
    while (first < last && escaped.at(first) == u'=') {
        ++first;
    }
    while (last > first && escaped.at(last - 1) == u'=') {
        --last;
    }
    return escaped.mid(first, last - first);
}

QString base64URLUnescaped(const QString& text) {
    return replacingCharacter(replacingCharacter(text, u'-', u'+'), u'_', u'/');
}

QString base64Padded(const QString& text) {
    // Counts user-perceived characters, which match base64 characters for ASCII text: "YQ" has 2,
    // so "==" is appended.
    const qsizetype remainder = characterCount(text) % 4;
    if (remainder == 0) {
        return text;
    }
    return text + QString(4 - remainder, u'=');
}

std::optional<QByteArray> base64URLDecodedData(const QString& text) {
    const QString standard = base64URLUnescaped(base64Padded(text));
    for (QChar c : standard) {
        // Non-ASCII text is refused here, before toLatin1 could turn it into other bytes.
        if (c.unicode() > 0x7f) {
            return std::nullopt;
        }
    }
    const QByteArray ascii = standard.toLatin1();
    // Strict form: groups of four, padding only as the last one or two characters of the text.
    if (ascii.size() % 4 != 0) {
        return std::nullopt;
    }
    qsizetype padding = 0;
    // Counts trailing "=": "YQ==" has 2, while three or more are refused below.
    while (padding < ascii.size() && ascii.at(ascii.size() - 1 - padding) == '=') {
        ++padding;
    }
    if (padding > 2) {
        return std::nullopt;
    }
    // An "=" anywhere before the trailing padding fails here, because "=" is not among the
    // characters tested.
    for (qsizetype i = 0; i < ascii.size() - padding; ++i) {
        if (!isBase64Character(ascii.at(i))) {
            return std::nullopt;
        }
    }
    // Decoding aborts on errors, so the status decides and no partly decoded result is used.
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) {
        return std::nullopt;
    }
    return decoded.decoded;
}

QString replacingCharacter(const QString& text, QChar find, QChar put) {
    QString result = text;
    result.replace(find, put);
    return result;
}

QStringList decimalByteStrings(ByteView bytes) {
    QStringList strings;
    strings.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::uint8_t byte : bytes) {
        strings.append(QString::number(byte));
    }
    return strings;
}

QString decimalString(ByteView bytes) {
    // Joins with no separator: bytes {1, 23} give "123".
    return decimalByteStrings(bytes).join(QString());
}

std::optional<QString> utf8String(ByteView bytes) {
    // Stateless keeps no partial sequence between calls, so the whole input is judged in this one
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

qsizetype characterCount(const QString& text) {
    if (text.isEmpty()) {
        return 0;
    }
    // Boundaries include both ends, so n characters give n + 1 offsets.
    return static_cast<qsizetype>(characterBoundaries(text).size()) - 1;
}

QString substring(const QString& text, std::optional<qsizetype> from, std::optional<qsizetype> to) {
    const std::vector<qsizetype> boundaries =
        text.isEmpty() ? std::vector<qsizetype>{0} : characterBoundaries(text);
    const qsizetype count = static_cast<qsizetype>(boundaries.size()) - 1;
    // A start at or past the character count, or an end below 0 or before the start, gives empty
    // text.
    if (from && *from >= count) {
        return {};
    }
    if (to && (*to < 0 || (from && *to < *from))) {
        return {};
    }
    // A negative from is read as 0, and a to past the last character is read as the end. For
    // "abcd" with from 1 and to 2, the offsets are 0 to 4, first is 1, afterLast is 3, and the
    // result is "bc".
    const qsizetype first = (from && *from > 0) ? *from : 0;
    const qsizetype afterLast = (to && *to < count) ? *to + 1 : count;
    const qsizetype start = boundaries[static_cast<std::size_t>(first)];
    const qsizetype end = boundaries[static_cast<std::size_t>(afterLast)];
    return text.mid(start, end - start);
}

} // namespace signet
