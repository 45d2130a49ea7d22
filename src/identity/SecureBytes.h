#pragma once

#include "identity/ByteView.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <QByteArray>
#include <QString>

namespace signet {

// Owns key material and wipes it when destroyed, moved from, resized or cleared.
// Move-only on purpose: a copy of a secret is made explicitly with clone().
class SecureBytes {
public:
    SecureBytes() = default;
    // size zero bytes.
    explicit SecureBytes(std::size_t size);
    explicit SecureBytes(ByteView bytes);
    SecureBytes(const std::uint8_t* data, std::size_t size)
        : SecureBytes(ByteView(data, size)) {}
    ~SecureBytes();

    SecureBytes(SecureBytes&& other) noexcept;
    SecureBytes& operator=(SecureBytes&& other) noexcept;
    SecureBytes(const SecureBytes&) = delete;
    SecureBytes& operator=(const SecureBytes&) = delete;

    // Takes the bytes of a plain array and wipes the array afterwards.
    [[nodiscard]] static SecureBytes takeFrom(QByteArray& bytes);
    // The UTF-8 form of a text (passwords, rescue codes); the temporary UTF-8 copy is wiped.
    [[nodiscard]] static SecureBytes fromUtf8(const QString& text);

    [[nodiscard]] SecureBytes clone() const { return SecureBytes(view()); }

    [[nodiscard]] std::uint8_t* data() { return data_.get(); }
    [[nodiscard]] const std::uint8_t* data() const { return data_.get(); }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] std::uint8_t* begin() { return data_.get(); }
    [[nodiscard]] std::uint8_t* end() { return data_.get() + size_; }
    [[nodiscard]] const std::uint8_t* begin() const { return data_.get(); }
    [[nodiscard]] const std::uint8_t* end() const { return data_.get() + size_; }
    [[nodiscard]] std::uint8_t& operator[](std::size_t i) { return data_[i]; }
    [[nodiscard]] std::uint8_t operator[](std::size_t i) const { return data_[i]; }

    [[nodiscard]] ByteView view() const { return ByteView(data_.get(), size_); }
    operator ByteView() const { return view(); }

    // Keeps the leading bytes that fit, zero-fills new ones; the old storage is wiped.
    void resize(std::size_t size);
    void clear();

    // Constant time in the contents; sizes are not secret.
    [[nodiscard]] bool equals(ByteView other) const;

    // A plain, non-wiping copy for bytes that leave the secret domain (e.g. to be sealed or
    // compared in a test). The caller takes responsibility for it.
    [[nodiscard]] QByteArray toUnsecuredByteArray() const { return view().toByteArray(); }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
};

// Wipes bytes in place in a way the compiler cannot drop.
void secureWipe(void* data, std::size_t size);

} // namespace signet
