#pragma once

#include <QLocale>
#include <QString>

namespace signet {

// The plural category ("zero", "one", "two", "few", "many" or "other") that a language uses for a
// count, by the Unicode plural rules. The C locale counts as English.
[[nodiscard]] QString pluralCategory(const QLocale& locale, qint64 count);

} // namespace signet
