#pragma once

#include <cstdint>

namespace signet {

// A change of a progress node's completed count: store the value, or add it.
struct UnitCountChange {
    enum class Kind { Set, Increment };
    Kind kind;
    std::int64_t value;

    [[nodiscard]] static UnitCountChange set(std::int64_t n) { return {Kind::Set, n}; }
    [[nodiscard]] static UnitCountChange increment(std::int64_t n) { return {Kind::Increment, n}; }
};

} // namespace signet
