#pragma once

#include "identity/ByteView.h"
#include "identity/HexStringError.h"
#include "identity/SecureBytes.h"

#include <optional>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace signet {

// Lower-case hex text of a fixed-size value. The text is kept in a wiping buffer, since some
// of these values are keys (the developed password among them).
class HexStringValue {
public:
    // The text as read directly by users; a plain copy.
    [[nodiscard]] QString string() const;
    // The held bytes decoded into a wiping buffer; empty when the text is not hex.
    [[nodiscard]] SecureBytes bytes() const;
    // Keyed-record form: an object whose only key is "string".
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] bool isEmpty() const { return text_.empty(); }

    friend bool operator==(const HexStringValue& a, const HexStringValue& b) {
        return a.text_.equals(b.text_);
    }

    // Checks a text for a value of textLength characters; throws HexStringError.
    static void validate(const QString& text, qsizetype textLength);

protected:
    HexStringValue() = default;
    // Encodes the bytes and validates the text; throws HexStringError.
    HexStringValue(ByteView data, qsizetype textLength);
    // Takes the text unchanged, as the keyed-record form does.
    explicit HexStringValue(const QString& text);
    ~HexStringValue() = default;

    HexStringValue(const HexStringValue& other)
        : text_(other.text_.clone()) {}
    HexStringValue& operator=(const HexStringValue& other) {
        text_ = other.text_.clone();
        return *this;
    }
    HexStringValue(HexStringValue&&) noexcept = default;
    HexStringValue& operator=(HexStringValue&&) noexcept = default;

    // The "string" of a keyed record; nothing when it is missing or not a text.
    [[nodiscard]] static std::optional<QString> stringFromJson(const QJsonValue& value);

    // The keyed record read as a Value; its text is not checked.
    template <class Value> [[nodiscard]] static std::optional<Value> fromJsonAs(const QJsonValue& value) {
        const auto text = stringFromJson(value);
        if (!text) {
            return std::nullopt;
        }
        return Value::fromString(*text);
    }

private:
    SecureBytes text_;
};

// 32 bytes: keys (sealed or the developed password). Holds 64 hex characters.
class ed25519key : public HexStringValue {
public:
    static inline constexpr qsizetype byteCount = 32;
    static inline constexpr qsizetype textLength = 64;

    ed25519key() = default;
    // Throws HexStringError when data is not 32 bytes.
    explicit ed25519key(ByteView data)
        : HexStringValue(data, textLength) {}
    [[nodiscard]] static ed25519key fromString(const QString& text) { return ed25519key(text, 0); }
    // Nothing when the record has no "string" text (a decoding failure); the text is not checked.
    [[nodiscard]] static std::optional<ed25519key> fromJson(const QJsonValue& value);

private:
    ed25519key(const QString& text, int)
        : HexStringValue(text) {}
};

// 12 bytes: AES-GCM IVs. Holds 24 hex characters.
class AESGCMIV : public HexStringValue {
public:
    static inline constexpr qsizetype byteCount = 12;
    static inline constexpr qsizetype textLength = 24;

    // No random bytes could be had for an IV.
    class IVError : public std::runtime_error {
    public:
        enum class Code { Undefined };
        explicit IVError(Code code = Code::Undefined)
            : std::runtime_error("IV undefined")
            , code_(code) {}
        [[nodiscard]] Code code() const { return code_; }
        friend bool operator==(const IVError& a, const IVError& b) { return a.code_ == b.code_; }

    private:
        Code code_;
    };

    AESGCMIV() = default;
    // Throws HexStringError when data is not 12 bytes.
    explicit AESGCMIV(ByteView data)
        : HexStringValue(data, textLength) {}
    [[nodiscard]] static AESGCMIV fromString(const QString& text) { return AESGCMIV(text, 0); }
    [[nodiscard]] static std::optional<AESGCMIV> fromJson(const QJsonValue& value);

private:
    AESGCMIV(const QString& text, int)
        : HexStringValue(text) {}
};

// 16 bytes: AES-GCM tags and scrypt salts. Holds 32 hex characters.
class AESGCMAuthTag : public HexStringValue {
public:
    static inline constexpr qsizetype byteCount = 16;
    static inline constexpr qsizetype textLength = 32;

    // No random bytes could be had for a salt.
    class NonceError : public std::runtime_error {
    public:
        enum class Code { Undefined };
        explicit NonceError(Code code = Code::Undefined)
            : std::runtime_error("nonce undefined")
            , code_(code) {}
        [[nodiscard]] Code code() const { return code_; }
        friend bool operator==(const NonceError& a, const NonceError& b) { return a.code_ == b.code_; }

    private:
        Code code_;
    };

    AESGCMAuthTag() = default;
    // Throws HexStringError when data is not 16 bytes.
    explicit AESGCMAuthTag(ByteView data)
        : HexStringValue(data, textLength) {}
    [[nodiscard]] static AESGCMAuthTag fromString(const QString& text) { return AESGCMAuthTag(text, 0); }
    [[nodiscard]] static std::optional<AESGCMAuthTag> fromJson(const QJsonValue& value);

private:
    AESGCMAuthTag(const QString& text, int)
        : HexStringValue(text) {}
};

} // namespace signet
