#pragma once

// Little-endian field access shared by the S4 block readers and writers.

#include "identity/ByteView.h"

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

// The `size` bytes at `offset`.
inline ByteView slice(const QByteArray& data, qsizetype offset, qsizetype size) {
    Q_ASSERT(offset >= 0 && size >= 0 && offset + size <= data.size());
    return ByteView(reinterpret_cast<const std::uint8_t*>(data.constData()) + offset,
                    static_cast<std::size_t>(size));
}

// The checks of a block with one fixed size, in order: its total length, its length field, its
// type field. Throws the block's own ImportError for the first that fails.
template <class ImportError>
void checkFixedHeader(const QByteArray& data, qsizetype size, std::int64_t type) {
    if (data.size() != size) {
        throw ImportError(ImportError::Code::InvalidTotalLength);
    }
    if (readU16(data, 0) != size) {
        throw ImportError(ImportError::Code::LenthFieldInvalid);
    }
    if (readU16(data, 2) != type) {
        throw ImportError(ImportError::Code::TypeFieldInvalid);
    }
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
