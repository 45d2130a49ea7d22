/*
 * Helpers for the rescue-code reminder: reading the kept code and checking it, and the reminder's
 * length as it grows with the count.
 */
#include "screens/signin/RescueCodeReminder.h"

#include "keeping/PersistedRescueCode.h"

#include <bit>
#include <limits>
#include <QStringDecoder>

namespace signet {

std::optional<SecureBytes> readPersistedRescueCode() {
    PersistedRescueCode store;
    std::optional<SecureBytes> code = store.read();
    if (!code)
        return std::nullopt;
    // The bytes are decoded only to test that they are UTF-8. The decoded copy is then
    // overwritten, so no readable copy of the code is left behind in the QString.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString checked = utf8(QByteArrayView(code->data(), qsizetype(code->size())));
    const bool valid = !utf8.hasError();
    checked.fill(QChar(0));
    if (!valid)
        return std::nullopt;
    return code;
}

int rescueCodeReminderWeight(int count) {
    if (count <= 3)
        return 0;
    // For example, count 10 gives x = 7 and bit_width 3, so 7 × 2 = 14 s. Count 4 gives x = 1,
    // bits 1 and 0 s. The largest counts are capped at INT_MAX.
    const auto x = static_cast<unsigned>(count - 3);
    const auto bits = static_cast<unsigned>(std::bit_width(x));
    // Computed wide: x * bits - x overflows an int for the largest counts.
    const unsigned long long weight = static_cast<unsigned long long>(x) * (bits - 1);
    constexpr auto most = static_cast<unsigned long long>(std::numeric_limits<int>::max());
    return static_cast<int>(weight > most ? most : weight);
}

} // namespace signet
