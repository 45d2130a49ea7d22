/*
 * Checks sqrl link texts, rebuilds the exact text a site issued for signing, derives the next
 * request's link from a reply's qry, and compares links by their nut value.
 */
#include "protocol/URLComponents.h"

#include "identity/URLQuery.h"

namespace signet {

// The what() message does not depend on the code.
URLComponentsError::URLComponentsError(Code code)
    : std::runtime_error("UnableToGenerateNextSQRLURL")
    , code_(code) {}

std::optional<URLComponents> sqrlURLComponents(const QString& sqrlString) {
    const QUrl parsed(sqrlString, QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;
    if (!queryValue(parsed, QStringLiteral("nut")))
        return std::nullopt;
    if (parsed.scheme().isEmpty())
        return std::nullopt;
    // QUrl lower-cases the scheme, so the spelling is checked on the text itself.
    const qsizetype colon = sqrlString.indexOf(QLatin1Char(':'));
    if (colon < 0 || QStringView(sqrlString).left(colon) != QLatin1String("sqrl"))
        return std::nullopt;
    return QUrl(sqrlString, QUrl::StrictMode);
}

std::optional<QString> serverText(const URLComponents& link) {
    const QString host = link.host(QUrl::FullyEncoded);
    if (link.scheme().isEmpty() || host.isEmpty() || !link.hasQuery())
        return std::nullopt;
    QString text = link.scheme() + QLatin1String("://") + host;
    // port() is -1 when the link names none, so ":port" appears only when the link has a port.
    if (link.port() >= 0)
        text += QLatin1Char(':') + QString::number(link.port());
    text += link.path(QUrl::FullyEncoded) + QLatin1Char('?') + link.query(QUrl::FullyEncoded);
    return text;
}

std::optional<QString> serverText(const QString& linkText) {
    const QUrl parsed(linkText, QUrl::StrictMode);
    if (!parsed.isValid() || !serverText(parsed))
        return std::nullopt;
    // Without "#", indexOf gives -1 and left keeps the whole text.
    QString text = linkText.left(linkText.indexOf(QLatin1Char('#')));
    // The authority runs from "//" to the first "/", "?" or "#"; user information ends at its "@".
    const qsizetype authority = text.indexOf(QLatin1String("//")) + 2;
    qsizetype end = authority;
    while (end < text.size() && !QStringView(u"/?#").contains(text[end]))
        ++end;
    const qsizetype at = QStringView(text).sliced(authority, end - authority).lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        text.remove(authority, at + 1);
    return text;
}

URLComponents nextSQRLURL(const URLComponents& link, const QString& qry) {
    const QUrl parsed(qry, QUrl::StrictMode);
    if (!parsed.isValid())
        throw URLComponentsError(URLComponentsError::Code::UnableToGenerateNextSQRLURL);
    QUrl next = link;
    // E.g. qry "/cli.sqrl?nut=xyz" keeps the link's scheme, host and port, and gives path
    // "/cli.sqrl" and query "nut=xyz". A qry without "?" leaves no query.
    next.setQuery(parsed.hasQuery() ? parsed.query(QUrl::FullyEncoded) : QString());
    next.setPath(parsed.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    if (!next.isValid())
        throw URLComponentsError(URLComponentsError::Code::UnableToGenerateNextSQRLURL);
    return next;
}

bool hasSameNut(const URLComponents& link, const URLComponents& other) {
    const auto a = queryValue(link, QStringLiteral("nut"));
    const auto b = queryValue(other, QStringLiteral("nut"));
    // Two links that both lack a nut count as having the same nut; a link with a nut never matches
    // one without.
    if (!a && !b)
        return true;
    if (!a || !b)
        return false;
    return *a == *b;
}

} // namespace signet
