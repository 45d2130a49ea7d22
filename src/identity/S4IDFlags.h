#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

namespace signet {

// The identity's 16 option bits. The empty value is the default option set 0x01F3, not 0, and
// the set operations that test for emptiness take 0x01F3 as the empty set.
class S4IDFlags {
public:
    static inline constexpr std::uint16_t emptyRawValue = 0x01F3;

    static const S4IDFlags sqrlonly;
    static const S4IDFlags hardlock;
    static const S4IDFlags mitmWarn;
    static const S4IDFlags nonCPSwarn;

    constexpr S4IDFlags() = default;
    constexpr explicit S4IDFlags(std::uint16_t rawValue)
        : rawValue_(rawValue) {}
    // The literal form: the empty value with each element's bits set.
    constexpr S4IDFlags(std::initializer_list<S4IDFlags> elements) {
        for (const S4IDFlags& element : elements) {
            rawValue_ |= element.rawValue_;
        }
    }
    template <typename Sequence>
    [[nodiscard]] static constexpr S4IDFlags fromSequence(const Sequence& elements) {
        S4IDFlags flags;
        for (const S4IDFlags& element : elements) {
            (void)flags.insert(element);
        }
        return flags;
    }

    [[nodiscard]] constexpr std::uint16_t rawValue() const { return rawValue_; }
    friend constexpr bool operator==(S4IDFlags a, S4IDFlags b) = default;

    [[nodiscard]] constexpr S4IDFlags unionWith(S4IDFlags m) const {
        return S4IDFlags(rawValue_ | m.rawValue_);
    }
    [[nodiscard]] constexpr S4IDFlags intersection(S4IDFlags m) const {
        return S4IDFlags(rawValue_ & m.rawValue_);
    }
    [[nodiscard]] constexpr S4IDFlags symmetricDifference(S4IDFlags m) const {
        return S4IDFlags(rawValue_ ^ m.rawValue_);
    }
    [[nodiscard]] constexpr S4IDFlags subtracting(S4IDFlags m) const {
        return S4IDFlags(static_cast<std::uint16_t>(rawValue_ & ~m.rawValue_));
    }
    constexpr void formUnion(S4IDFlags m) { *this = unionWith(m); }
    constexpr void formIntersection(S4IDFlags m) { *this = intersection(m); }
    constexpr void formSymmetricDifference(S4IDFlags m) { *this = symmetricDifference(m); }
    constexpr void subtract(S4IDFlags m) { *this = subtracting(m); }

    [[nodiscard]] constexpr bool contains(S4IDFlags m) const { return intersection(m) == m; }
    [[nodiscard]] constexpr bool isSuperset(S4IDFlags m) const { return contains(m); }
    [[nodiscard]] constexpr bool isSubset(S4IDFlags m) const { return intersection(m) == *this; }
    [[nodiscard]] constexpr bool isDisjoint(S4IDFlags m) const { return intersection(m).isEmpty(); }
    [[nodiscard]] constexpr bool isEmpty() const { return rawValue_ == emptyRawValue; }

    // (true, m) when m's bits were not all set yet; (false, m) and no change otherwise.
    constexpr std::pair<bool, S4IDFlags> insert(S4IDFlags m) {
        if (contains(m)) {
            return {false, m};
        }
        formUnion(m);
        return {true, m};
    }
    // The bits of m that were set, cleared; nothing (and no change) when they form the empty value.
    constexpr std::optional<S4IDFlags> remove(S4IDFlags m) {
        const S4IDFlags common = intersection(m);
        if (common.isEmpty()) {
            return std::nullopt;
        }
        subtract(m);
        return common;
    }
    constexpr std::optional<S4IDFlags> update(S4IDFlags m) {
        const S4IDFlags common = intersection(m);
        formUnion(m);
        if (common.isEmpty()) {
            return std::nullopt;
        }
        return common;
    }

private:
    std::uint16_t rawValue_ = emptyRawValue;
};

inline constexpr S4IDFlags S4IDFlags::sqrlonly(std::uint16_t{0x0004});
inline constexpr S4IDFlags S4IDFlags::hardlock(std::uint16_t{0x0008});
inline constexpr S4IDFlags S4IDFlags::mitmWarn(std::uint16_t{0x0010});
inline constexpr S4IDFlags S4IDFlags::nonCPSwarn(std::uint16_t{0x0100});

} // namespace signet
