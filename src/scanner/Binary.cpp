/*
 * Implements a bit reader over a byte vector. Absolute reads check positions against the byte
 * count and throw OutOfRange. Sequential reads first check what remains after readingOffset_,
 * throw BitsUnavailable or BytesUnavailable, and move the offset only after a successful read.
 * Every multi-bit value is built by the ranged bits, one bit at a time.
 */
#include "scanner/Binary.h"

#include "scanner/BinaryError.h"

namespace ocelot {

Binary::Binary(std::vector<std::uint8_t> bytes)
    : bytes_(std::move(bytes)) {}

// Each char converts to uint8_t modulo 256, so a negative char such as -1 becomes 255.
Binary::Binary(const QByteArray& data)
    : bytes_(data.begin(), data.end()) {}

int Binary::bit(std::int64_t position) const {
    if (position < 0 || position >= bitCount())
        throw BinaryError(BinaryError::Code::OutOfRange);
    // For example, position 10 reads byte 1 shifted right by 7 - 2 = 5, which is its third most
    // significant bit.
    return (bytes_[static_cast<std::size_t>(position / 8)] >> (7 - position % 8)) & 1;
}

std::uint8_t Binary::byte(std::int64_t index) const {
    if (index < 0 || index >= static_cast<std::int64_t>(bytes_.size()))
        throw BinaryError(BinaryError::Code::OutOfRange);
    return bytes_[static_cast<std::size_t>(index)];
}

std::uint64_t Binary::bits(BitRange range) const {
    // An empty range (lower == upper) passes and gives 0; upper may equal bitCount.
    if (range.lower < 0 || range.upper < range.lower || range.upper > bitCount())
        throw BinaryError(BinaryError::Code::OutOfRange);
    // Positions before the last 64 would be shifted out of the result.
    std::uint64_t result = 0;
    // For example, range {0, 70} starts at 6, so positions 6 to 69 fill the 64 result bits.
    for (std::int64_t p = std::max(range.lower, range.upper - 64); p < range.upper; ++p)
        result = (result << 1) | static_cast<std::uint64_t>(bit(p));
    return result;
}

std::uint64_t Binary::bits(std::int64_t start, std::int64_t count) const {
    // Compared against bitCount - start rather than start + count, so a huge count cannot
    // overflow.
    if (count < 0 || start < 0 || start > bitCount() || count > bitCount() - start)
        throw BinaryError(BinaryError::Code::OutOfRange);
    return bits(BitRange{start, start + count});
}

std::vector<std::uint8_t> Binary::bytes(std::int64_t start, std::int64_t count) const {
    const auto size = static_cast<std::int64_t>(bytes_.size());
    if (count < 0 || start < 0 || start > size || count > size - start)
        throw BinaryError(BinaryError::Code::OutOfRange);
    const auto first = bytes_.begin() + start;
    return {first, first + count};
}

std::uint64_t Binary::bytesValue(std::int64_t start, std::int64_t count) const {
    const auto size = static_cast<std::int64_t>(bytes_.size());
    if (count < 0 || start < 0 || start > size || count > size - start)
        throw BinaryError(BinaryError::Code::OutOfRange);
    // Bytes start to start + count become bits 8*start to 8*(start+count). For example, start 1
    // and count 2 give byte 1 shifted left by 8, ORed with byte 2.
    return bits(BitRange{start * 8, (start + count) * 8});
}

std::int64_t Binary::bitsAfterOffset() const {
    // setReadingOffset accepts any value; an offset outside the bits gives -1, and then every
    // availability check fails.
    if (readingOffset_ < 0 || readingOffset_ > bitCount())
        return -1;
    return bitCount() - readingOffset_;
}

bool Binary::bitsWithInternalOffsetAvailable(std::int64_t n) const {
    return n >= 0 && n <= bitsAfterOffset();
}

bool Binary::bytesWithInternalOffsetAvailable(std::int64_t n) const {
    // Divided rather than multiplied, so a huge count cannot overflow.
    return n >= 0 && bitsAfterOffset() >= 0 && n <= bitsAfterOffset() / 8;
}

std::uint64_t Binary::nextBits(std::int64_t n) {
    if (!bitsWithInternalOffsetAvailable(n))
        throw BinaryError(BinaryError::Code::BitsUnavailable);
    // For n over 64 only the last 64 bits come back, yet the offset still moves by the full n.
    const auto value = bits(BitRange{readingOffset_, readingOffset_ + n});
    readingOffset_ += n;
    return value;
}

std::vector<std::uint8_t> Binary::nextBytes(std::int64_t n) {
    if (!bytesWithInternalOffsetAvailable(n))
        throw BinaryError(BinaryError::Code::BytesUnavailable);
    std::vector<std::uint8_t> result;
    result.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        result.push_back(
            static_cast<std::uint8_t>(bits(BitRange{readingOffset_ + 8 * i, readingOffset_ + 8 * i + 8})));
    readingOffset_ += 8 * n;
    return result;
}

} // namespace ocelot
