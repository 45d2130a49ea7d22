#include "identity/URLQuery.h"

namespace signet {

std::optional<QString> queryValue(const QUrl& url, const QString& name) {
    if (!url.hasQuery()) {
        return std::nullopt;
    }
    // Split by hand: a parsed query does not tell "a" (no value) from "a=" (empty value).
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString& item : query.split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QString itemName = QUrl::fromPercentEncoding((equals < 0 ? item : item.left(equals)).toUtf8());
        if (itemName != name) {
            continue;
        }
        if (equals < 0) {
            return std::nullopt;
        }
        return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
    }
    return std::nullopt;
}

} // namespace signet
