/*
 * Formats a period by picking the unit's key, asking the plural rules for the count's category in
 * the current locale, and filling that category's text with the count written in the same locale.
 */
#include "screens/tipjar/PeriodFormatter.h"

#include "platform/runtime/PluralRules.h"
#include "screens/tipjar/TipJarTexts_p.h"

#include <QLocale>

namespace signet {

namespace {

std::optional<QString> unitKey(CalendarUnit unit) {
    switch (unit) {
    case CalendarUnit::Day:
        return QStringLiteral("PeriodDay");
    case CalendarUnit::WeekOfMonth:
        return QStringLiteral("PeriodWeek");
    case CalendarUnit::Month:
        return QStringLiteral("PeriodMonth");
    case CalendarUnit::Year:
        return QStringLiteral("PeriodYear");
    }
    return std::nullopt;
}

// The language's form for the count; a table without it has at least the "other" form.
QString pluralText(const QString& unit, const QString& category) {
    // For example, "PeriodMonth" with category "few" gives "PeriodMonth.few". If tipJarText
    // returns that key unchanged, it has no translation, and "PeriodMonth.other" is used instead.
    const QString key = unit + QLatin1Char('.') + category;
    const QString text = tipJarText(key);
    return text == key ? tipJarText(unit + QStringLiteral(".other")) : text;
}

} // namespace

std::optional<QString> PeriodFormatter::format(CalendarUnit unit, int numberOfUnits) {
    const std::optional<QString> key = unitKey(unit);
    if (!key || numberOfUnits <= 0)
        return std::nullopt;
    const QLocale locale;
    // The text's %1 is filled with the count in locale form, so 3 months uses the month text for
    // 3's category.
    return pluralText(*key, pluralCategory(locale, numberOfUnits)).arg(locale.toString(numberOfUnits));
}

} // namespace signet
