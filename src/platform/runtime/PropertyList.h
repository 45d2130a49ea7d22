#pragma once

#include <optional>
#include <QByteArray>
#include <QVariant>

namespace signet {

// Reads an XML property list into QVariant values: dict -> QVariantMap, array -> QVariantList,
// string, integer, real, true/false, date and data. Nothing for a document that is not a
// well-formed property list.
[[nodiscard]] std::optional<QVariant> readPropertyList(const QByteArray& xml);

} // namespace signet
