#pragma once

#include <optional>
#include <QString>

namespace signet {

enum class CalendarUnit { Day, WeekOfMonth, Month, Year };

// Writes a count of one calendar unit out in full in the user's language ("1 month", "2 weeks"),
// from the string table's plural texts "Period<Unit>.<category>".
class PeriodFormatter {
public:
    // Absent for a count of zero or less, which shows nothing, or for another unit.
    [[nodiscard]] static std::optional<QString> format(CalendarUnit unit, int numberOfUnits);
};

} // namespace signet
