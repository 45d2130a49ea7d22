/*
 * Parses a site's ask value into buttons. The value is split at '~', and each part is turned from
 * base64url into standard base64, decoded strictly, read as UTF-8 and split at ';' into a text and
 * an optional URL. Every failure throws an ASKError whose what() is the name of its code.
 */
#include "protocol/ASKParameter.h"

#include "identity/Codecs.h"

#include <algorithm>
#include <QStringList>

namespace signet {

namespace {

// More parts than this, e.g. "a~b~c~d" with four, is refused as TooManyButtons: the value holds
// the question and at most two buttons.
constexpr qsizetype maximumParts = 3;

// Gives each code its own enumerator's name as text, which becomes the exception's what() message.
const char* codeName(ASKParameter::ASKError::Code code) {
    using Code = ASKParameter::ASKError::Code;
    switch (code) {
    case Code::NoMessage:
        return "NoMessage";
    case Code::MessageInvalid:
        return "MessageInvalid";
    case Code::TooManyButtons:
        return "TooManyButtons";
    case Code::InvalidCountofFieldsInButton:
        return "InvalidCountofFieldsInButton";
    case Code::InvalidURLInButton:
        return "InvalidURLInButton";
    case Code::InvalidButtonEncoding:
        return "InvalidButtonEncoding";
    }
    return "";
}

} // namespace

ASKParameter::ASKError::ASKError(Code code)
    : std::runtime_error(codeName(code))
    , code_(code) {}

ASKParameter::ASKParameter(const QString& ask) {
    using Code = ASKError::Code;
    // An empty value is refused before splitting, since splitting it would still yield one empty
    // part.
    if (ask.isEmpty())
        throw ASKError(Code::NoMessage);
    const QStringList parts = ask.split(QLatin1Char('~'));
    if (parts.size() > maximumParts)
        throw ASKError(Code::TooManyButtons);

    std::vector<ASKButton> entries;
    for (const QString& part : parts) {
        // After base64Padded, the base64url characters '-' and '_' are mapped to '+' and '/', so
        // the strict decoder sees the standard alphabet.
        const QString standard =
            replacingCharacter(replacingCharacter(base64Padded(part), QLatin1Char('-'), QLatin1Char('+')),
                               QLatin1Char('_'), QLatin1Char('/'));
        // Only the base64 alphabet reaches the decoder, which then decodes strictly.
        const bool latin =
            std::all_of(standard.begin(), standard.end(), [](QChar c) { return c.unicode() < 0x80; });
        // A part with a non-ASCII character gets a failed result without decoding, so it ends in
        // InvalidButtonEncoding like any other bad base64.
        const auto bytes =
            latin
                ? QByteArray::fromBase64Encoding(standard.toLatin1(), QByteArray::AbortOnBase64DecodingErrors)
                : QByteArray::FromBase64Result{QByteArray(),
                                               QByteArray::Base64DecodingStatus::IllegalCharacter};
        if (!bytes)
            throw ASKError(Code::InvalidButtonEncoding);
        // Bytes that are not valid UTF-8 are refused too.
        const auto text = utf8String(ByteView(*bytes));
        if (!text)
            throw ASKError(Code::InvalidButtonEncoding);

        const QStringList fields = text->split(QLatin1Char(';'));
        // One field is a text without a URL and two are a text and its URL. "Yes;" fails because
        // its empty URL is refused, and three or more fields, e.g. "a;b;c", throw.
        if (fields.size() == 1) {
            entries.push_back(ASKButton{fields[0], std::nullopt, false});
        } else if (fields.size() == 2) {
            const QUrl url(fields[1], QUrl::StrictMode);
            if (!url.isValid() || fields[1].isEmpty())
                throw ASKError(Code::InvalidURLInButton);
            entries.push_back(ASKButton{fields[0], url, false});
        } else {
            throw ASKError(Code::InvalidCountofFieldsInButton);
        }
    }
    // The buttons are stored only once every part has parsed.
    _buttons = std::move(entries);
}

} // namespace signet
