#pragma once

#include "scanner/OcelotExport.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace ocelot {

// A half-open range of bit positions, lower included, upper excluded.
struct BitRange {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
};

// Reads bits most significant first from a byte array: bit position p is bit 7 - (p mod 8) of
// byte p div 8. Absolute reads leave the reading offset alone; sequential reads start at it and move
// it on. Every read checks its positions first and throws BinaryError when they fall outside.
class OCELOT_EXPORT Binary {
public:
    explicit Binary(std::vector<std::uint8_t> bytes);
    explicit Binary(const QByteArray& data);

    [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    [[nodiscard]] std::int64_t readingOffset() const { return readingOffset_; }
    void setReadingOffset(std::int64_t offset) { readingOffset_ = offset; }

    [[nodiscard]] int bit(std::int64_t position) const;
    [[nodiscard]] std::uint8_t byte(std::int64_t index) const;
    // The bits of the range, its last position the least significant bit; only the last 64
    // positions of a longer range count, an empty range gives 0.
    [[nodiscard]] std::uint64_t bits(BitRange range) const;
    [[nodiscard]] std::uint64_t bits(std::int64_t start, std::int64_t count) const;
    [[nodiscard]] std::vector<std::uint8_t> bytes(std::int64_t start, std::int64_t count) const;
    // Those bytes read as one big-endian number (the last eight count).
    [[nodiscard]] std::uint64_t bytesValue(std::int64_t start, std::int64_t count) const;

    // n bits from the reading offset, which then moves on by n.
    [[nodiscard]] std::uint64_t nextBits(std::int64_t n);
    // n bytes of eight bits from the reading offset (on a byte boundary or not), which then moves
    // on by 8n.
    [[nodiscard]] std::vector<std::uint8_t> nextBytes(std::int64_t n);

    [[nodiscard]] bool bitsWithInternalOffsetAvailable(std::int64_t n) const;
    [[nodiscard]] bool bytesWithInternalOffsetAvailable(std::int64_t n) const;

private:
    [[nodiscard]] std::int64_t bitCount() const { return static_cast<std::int64_t>(bytes_.size()) * 8; }
    [[nodiscard]] std::int64_t bitsAfterOffset() const;

    std::vector<std::uint8_t> bytes_;
    std::int64_t readingOffset_ = 0;
};

} // namespace ocelot
