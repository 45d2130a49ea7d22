#pragma once

#include <optional>
#include <QString>
#include <QUrl>
#include <stdexcept>

namespace signet {

// A link is held as a parsed QUrl throughout the protocol client.
using URLComponents = QUrl;

class URLComponentsError : public std::runtime_error {
public:
    enum class Code { UnableToGenerateNextSQRLURL };
    explicit URLComponentsError(Code code);
    [[nodiscard]] Code code() const { return code_; }

private:
    Code code_;
};

// The link check shared by the link entry and the scanner: the text must parse, carry a "nut"
// query value (an empty one counts) and have the scheme written exactly "sqrl". No host is
// required.
[[nodiscard]] std::optional<URLComponents> sqrlURLComponents(const QString& sqrlString);

// scheme "://" host [":" port] path "?" query, with host, path and query as the link carries them
// (percent escapes kept), so that it equals the link text the site issued. Absent without scheme,
// host or query.
[[nodiscard]] std::optional<QString> serverText(const URLComponents& link);

// The same for a link's text as received: that text without user information and fragment,
// everything else exactly as written (capitals, escapes). Absent when the text does not parse or
// lacks scheme, host or query.
[[nodiscard]] std::optional<QString> serverText(const QString& linkText);

// The link of the next request: this link with the path and query of the reply's "qry".
// Throws URLComponentsError when qry does not parse.
[[nodiscard]] URLComponents nextSQRLURL(const URLComponents& link, const QString& qry);

// Both without nut, or both with the same nut text.
[[nodiscard]] bool hasSameNut(const URLComponents& link, const URLComponents& other);

} // namespace signet
