#pragma once

#include <cstddef>
#include <cstdint>
#include <QByteArray>
#include <span>
#include <string_view>

namespace signet {

// A non-owning look at bytes, so that crypto calls take plain and wiping buffers alike.
// It must not outlive the bytes it looks at.
class ByteView {
public:
    constexpr ByteView() = default;
    constexpr ByteView(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size) {}
    ByteView(const QByteArray& bytes)
        : data_(reinterpret_cast<const std::uint8_t*>(bytes.constData()))
        , size_(static_cast<std::size_t>(bytes.size())) {}
    constexpr ByteView(std::span<const std::uint8_t> bytes)
        : data_(bytes.data())
        , size_(bytes.size()) {}
    ByteView(std::string_view text)
        : data_(reinterpret_cast<const std::uint8_t*>(text.data()))
        , size_(text.size()) {}

    [[nodiscard]] constexpr const std::uint8_t* data() const { return data_; }
    [[nodiscard]] constexpr std::size_t size() const { return size_; }
    [[nodiscard]] constexpr bool empty() const { return size_ == 0; }
    [[nodiscard]] constexpr const std::uint8_t* begin() const { return data_; }
    [[nodiscard]] constexpr const std::uint8_t* end() const { return data_ + size_; }
    [[nodiscard]] constexpr std::uint8_t operator[](std::size_t i) const { return data_[i]; }
    [[nodiscard]] constexpr ByteView first(std::size_t n) const { return {data_, n < size_ ? n : size_}; }

    // A plain copy: only for bytes that are not secret.
    [[nodiscard]] QByteArray toByteArray() const {
        return QByteArray(reinterpret_cast<const char*>(data_), static_cast<qsizetype>(size_));
    }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace signet
