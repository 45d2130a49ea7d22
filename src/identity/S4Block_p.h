#pragma once

// Little-endian field access shared by the S4 block readers and writers.

#include <cstdint>
#include <limits>
#include <QByteArray>

namespace signet::s4 {

// Callers check the block's size before reading.
inline std::uint16_t readU16(const QByteArray& data, qsizetype offset) {
    Q_ASSERT(offset >= 0 && offset + 2 <= data.size());
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + offset;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t readU32(const QByteArray& data, qsizetype offset) {
    Q_ASSERT(offset >= 0 && offset + 4 <= data.size());
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + offset;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint8_t readU8(const QByteArray& data, qsizetype offset) {
    Q_ASSERT(offset >= 0 && offset < data.size());
    return static_cast<std::uint8_t>(data.at(offset));
}

// Appends value in `width` bytes; false, with nothing appended, when it does not fit.
[[nodiscard]] inline bool appendLittleEndian(QByteArray& out, std::int64_t value, int width) {
    Q_ASSERT(width >= 1 && width <= 4);
    if (value < 0 || value > (std::int64_t{1} << (8 * width)) - 1) {
        return false;
    }
    for (int i = 0; i < width; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
    }
    return true;
}

// Appends bytes that must have exactly `size` bytes (a hex field that does not decode to its
// width would shift every later field).
[[nodiscard]] inline bool appendExactly(QByteArray& out, const QByteArray& bytes, qsizetype size) {
    if (bytes.size() != size) {
        return false;
    }
    out.append(bytes);
    return true;
}

} // namespace signet::s4
