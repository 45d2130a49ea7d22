/*
 * A value type over a 64-bit word of flags, with one named constant per single bit. Sets are
 * combined with | and & and tested with contains, and logFlags names the set bits.
 */
#pragma once

#include <cstdint>

namespace signet {

// The transaction information flags of a site's reply.
class TIF {
public:
    static const TIF SQRL_CURRENT_ID_MATCH;
    static const TIF SQRL_PREVIOUS_ID_MATCH;
    static const TIF SQRL_IP_MATCHED;
    static const TIF SQRL_DISABLED;
    static const TIF SQRL_NOT_SUPPORTED;
    static const TIF SQRL_TRANSIENT_ERROR;
    static const TIF SQRL_CMD_FAIL;
    static const TIF SQRL_CLIENT_FAIL;
    static const TIF SQRL_BAD_ID_ASSOCIATION;
    static const TIF SQRL_IDENTITY_SUPERSEDED;

    constexpr TIF() = default;
    constexpr explicit TIF(std::uint64_t rawValue)
        : rawValue_(rawValue) {}

    [[nodiscard]] constexpr std::uint64_t rawValue() const { return rawValue_; }
    [[nodiscard]] constexpr bool isEmpty() const { return rawValue_ == 0; }
    // Every flag of other is set here.
    [[nodiscard]] constexpr bool contains(TIF other) const {
        // An empty other is contained in every set. For other = SQRL_CURRENT_ID_MATCH |
        // SQRL_PREVIOUS_ID_MATCH, raw 0x001 fails and raw 0x007 passes.
        return (rawValue_ & other.rawValue_) == other.rawValue_;
    }
    [[nodiscard]] constexpr TIF unionWith(TIF other) const { return TIF(rawValue_ | other.rawValue_); }
    [[nodiscard]] constexpr TIF intersection(TIF other) const { return TIF(rawValue_ & other.rawValue_); }
    constexpr TIF operator|(TIF other) const { return unionWith(other); }
    constexpr TIF operator&(TIF other) const { return intersection(other); }
    constexpr bool operator==(const TIF&) const = default;

    // "Tif: <decimal> (0x<hex>)", then the name of each set flag from the lowest, at info level.
    void logFlags() const;

private:
    // Zero means no flag is set; isEmpty tests for it, and a default TIF holds it.
    std::uint64_t rawValue_ = 0;
};

// Each constant is one distinct bit, so any union can be split back apart by contains or by
// logFlags.
inline constexpr TIF TIF::SQRL_CURRENT_ID_MATCH{0x001};
inline constexpr TIF TIF::SQRL_PREVIOUS_ID_MATCH{0x002};
inline constexpr TIF TIF::SQRL_IP_MATCHED{0x004};
inline constexpr TIF TIF::SQRL_DISABLED{0x008};
inline constexpr TIF TIF::SQRL_NOT_SUPPORTED{0x010};
inline constexpr TIF TIF::SQRL_TRANSIENT_ERROR{0x020};
inline constexpr TIF TIF::SQRL_CMD_FAIL{0x040};
inline constexpr TIF TIF::SQRL_CLIENT_FAIL{0x080};
inline constexpr TIF TIF::SQRL_BAD_ID_ASSOCIATION{0x100};
inline constexpr TIF TIF::SQRL_IDENTITY_SUPERSEDED{0x200};

} // namespace signet
