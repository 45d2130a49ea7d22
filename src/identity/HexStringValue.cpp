/*
 * Holds fixed-size values as lower-case hex text in a wiping buffer, built either by encoding
 * bytes with validation or by taking a text as given. bytes decodes the held text back into a
 * wiping buffer. toJson and the fromJson functions of ed25519key, AESGCMIV and AESGCMAuthTag move
 * the text in and out of an object with one "string" key. fromJsonAs hands that text to
 * fromString, which does not validate it.
 */
#include "identity/HexStringValue.h"

#include <sodium.h>

namespace signet {

namespace {

const QString stringKey = QStringLiteral("string");

bool isHexDigit(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Checks in order: no hex digit at all gives InvalidHexString, odd length gives InvalidLength, and
// a length other than textLength gives InvalidSize. A single hex digit anywhere passes the first
// check.
void validateText(ByteView text, qsizetype textLength) {
    bool anyHexDigit = false;
    for (std::uint8_t c : text) {
        if (isHexDigit(c)) {
            anyHexDigit = true;
            break;
        }
    }
    if (!anyHexDigit) {
        throw HexStringError(HexStringError::Code::InvalidHexString);
    }
    if (text.size() % 2 != 0) {
        throw HexStringError(HexStringError::Code::InvalidLength);
    }
    if (text.size() != static_cast<std::size_t>(textLength)) {
        throw HexStringError(HexStringError::Code::InvalidSize);
    }
}

} // namespace

HexStringValue::HexStringValue(ByteView data, qsizetype textLength) {
    // One extra byte for the terminating NUL of sodium_bin2hex, which the resize drops.
    SecureBytes text(data.size() * 2 + 1);
    if (!data.empty()) {
        sodium_bin2hex(reinterpret_cast<char*>(text.data()), text.size(), data.data(), data.size());
    }
    text.resize(data.size() * 2);
    // For encoded bytes: 31 bytes give 62 characters against 64, so InvalidSize, and empty data
    // gives empty text, so InvalidHexString.
    validateText(text, textLength);
    text_ = std::move(text);
}

HexStringValue::HexStringValue(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    text_ = SecureBytes::takeFrom(utf8);
}

void HexStringValue::validate(const QString& text, qsizetype textLength) {
    QByteArray utf8 = text.toUtf8();
    const SecureBytes bytes = SecureBytes::takeFrom(utf8);
    validateText(bytes, textLength);
}

QString HexStringValue::string() const {
    return QString::fromUtf8(reinterpret_cast<const char*>(text_.data()),
                             static_cast<qsizetype>(text_.size()));
}

SecureBytes HexStringValue::bytes() const {
    if (text_.empty()) {
        return {};
    }
    // Same decoding rule as hexDecodedData, but into a wiping buffer: parsing must reach the
    // text's end or the result is empty.
    SecureBytes bytes(text_.size() / 2 + 1);
    std::size_t length = 0;
    const char* end = nullptr;
    const char* hex = reinterpret_cast<const char*>(text_.data());
    if (sodium_hex2bin(bytes.data(), bytes.size(), hex, text_.size(), nullptr, &length, &end) != 0 ||
        end != hex + text_.size()) {
        return {};
    }
    bytes.resize(length);
    return bytes;
}

QJsonObject HexStringValue::toJson() const {
    return QJsonObject{{stringKey, string()}};
}

std::optional<QString> HexStringValue::stringFromJson(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    // A missing key gives an undefined value, which fails isString like any non-text value.
    const QJsonValue text = value.toObject().value(stringKey);
    if (!text.isString()) {
        return std::nullopt;
    }
    return text.toString();
}

std::optional<ed25519key> ed25519key::fromJson(const QJsonValue& value) {
    return fromJsonAs<ed25519key>(value);
}

std::optional<AESGCMIV> AESGCMIV::fromJson(const QJsonValue& value) {
    return fromJsonAs<AESGCMIV>(value);
}

std::optional<AESGCMAuthTag> AESGCMAuthTag::fromJson(const QJsonValue& value) {
    return fromJsonAs<AESGCMAuthTag>(value);
}

} // namespace signet
