/*
 * Writes a reply's flag set to the "TIF" log: the raw value first, then one line for each known
 * flag that is set.
 */
#include "protocol/TIF.h"

#include "platform/runtime/Logger.h"

#include <array>
#include <utility>

namespace signet {

namespace {

const Logger& tifLog() {
    static const Logger log("TIF");
    return log;
}

} // namespace

void TIF::logFlags() const {
    static constexpr std::array<std::pair<std::uint64_t, const char*>, 10> names{{
        {0x001, "Tif: SQRL_CURRENT_ID_MATCH"},
        {0x002, "Tif: SQRL_PREVIOUS_ID_MATCH"},
        {0x004, "Tif: SQRL_IP_MATCHED"},
        {0x008, "Tif: SQRL_DISABLED"},
        {0x010, "Tif: SQRL_NOT_SUPPORTED"},
        {0x020, "Tif: SQRL_TRANSIENT_ERROR"},
        {0x040, "Tif: SQRL_CMD_FAIL"},
        {0x080, "Tif: SQRL_CLIENT_FAIL"},
        {0x100, "Tif: SQRL_BAD_ID_ASSOCIATION"},
        {0x200, "Tif: SQRL_IDENTITY_SUPERSEDED"},
    }};
    const Logger& log = tifLog();
    // The hex part is padded to three digits: rawValue 5 logs "Tif: 5 (0x005)".
    log.info(QStringLiteral("Tif: %1 (0x%2)").arg(rawValue_).arg(rawValue_, 3, 16, QLatin1Char('0')));
    // The table runs from the lowest flag up; set bits above the ten named ones get no name line.
    for (const auto& [flag, name] : names) {
        if (rawValue_ & flag)
            log.info(QString::fromLatin1(name));
    }
}

} // namespace signet
