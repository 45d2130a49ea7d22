/*
 * Maps a Qt locale and a count to the ICU plural keyword, and falls back on "other" whenever ICU
 * cannot build rules for the locale.
 */
#include "platform/runtime/PluralRules.h"

#include <memory>
#include <string>
#include <unicode/locid.h>
#include <unicode/plurrule.h>

namespace signet {

QString pluralCategory(const QLocale& locale, qint64 count) {
    // The C locale has no real language, so English rules are used for it.
    const QString name = locale.language() == QLocale::C ? QStringLiteral("en") : locale.name();
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(name.toLatin1().constData()), status));
    if (U_FAILURE(status) || !rules)
        return QStringLiteral("other");
    std::string keyword;
    rules->select(double(count)).toUTF8String(keyword);
    return QString::fromStdString(keyword);
}

} // namespace signet
