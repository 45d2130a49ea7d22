#pragma once

#include <optional>
#include <QString>
#include <QUrl>

namespace signet {

// The value of the link's first query item named exactly `name` (letter case counts); nothing
// when there is no such item or that first item has no value ("a" rather than "a=").
[[nodiscard]] std::optional<QString> queryValue(const QUrl& url, const QString& name);

} // namespace signet
