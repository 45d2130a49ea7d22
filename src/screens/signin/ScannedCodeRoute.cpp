#include "screens/signin/ScannedCodeRoute.h"

namespace signet {

namespace {

// The identity in the bytes, or nothing when they hold none.
std::optional<S4Identity> identityIn(const QByteArray& data) {
    try {
        return S4Identity(data);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

ScannedCodeRoute ScannedCodeRoute::of(const std::vector<ScannedCode>& codes) {
    if (codes.empty())
        return {Kind::NoCode, std::nullopt, std::nullopt};
    if (codes.size() > 1)
        return {Kind::SeveralCodes, std::nullopt, std::nullopt};
    const ScannedCode& code = codes.front();
    const QString text = code.string.value_or(QString());
    const bool link = sqrlURLComponents(text).has_value();
    if (code.data) {
        if (std::optional<S4Identity> identity = identityIn(*code.data)) {
            if (!identity->type1Record)
                return {Kind::RescueCodeOnlyIdentity, std::nullopt, std::nullopt};
            return {Kind::ImportIdentity, std::move(identity), std::nullopt};
        }
        if (!link)
            return {Kind::UnrecognisedData, std::nullopt, std::nullopt};
    }
    if (!link)
        return {Kind::InvalidLink, std::nullopt, std::nullopt};
    // The text as the site wrote it: a parsed link lower-cases the host and rewrites escapes.
    return {Kind::SignIn, std::nullopt, text};
}

} // namespace signet
