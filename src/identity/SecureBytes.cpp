/*
 * Implements the owning, wiping byte buffer. Every path that drops or replaces storage
 * (destructor, move assignment, resize, clear) goes through clear(), which wipes the bytes with
 * libsodium before freeing them. takeFrom and fromUtf8 copy into new storage, then wipe the source
 * array.
 */
#include "identity/SecureBytes.h"

#include <cstring>
#include <sodium.h>
#include <utility>

namespace signet {

void secureWipe(void* data, std::size_t size) {
    // A null pointer or zero size does nothing, so an empty buffer's pointer can be passed
    // unchecked.
    if (data != nullptr && size > 0) {
        sodium_memzero(data, size);
    }
}

// A zero size allocates nothing and leaves data_ null; make_unique for an array value-initialises,
// so new bytes start as zero.
SecureBytes::SecureBytes(std::size_t size)
    : data_(size > 0 ? std::make_unique<std::uint8_t[]>(size) : nullptr)
    , size_(size) {}

SecureBytes::SecureBytes(ByteView bytes)
    : SecureBytes(bytes.size()) {
    if (size_ > 0) {
        std::memcpy(data_.get(), bytes.data(), size_);
    }
}

SecureBytes::~SecureBytes() {
    clear();
}

SecureBytes::SecureBytes(SecureBytes&& other) noexcept
    : data_(std::move(other.data_))
    , size_(std::exchange(other.size_, 0)) {}

// The old contents are wiped before other's storage is taken over; the self-check keeps clear()
// from wiping the bytes that would be kept.
SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
    if (this != &other) {
        clear();
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SecureBytes SecureBytes::takeFrom(QByteArray& bytes) {
    SecureBytes result{ByteView(bytes)};
    if (!bytes.isEmpty()) {
        secureWipe(bytes.data(), static_cast<std::size_t>(bytes.size()));
    }
    bytes.clear();
    return result;
}

SecureBytes SecureBytes::fromUtf8(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    return takeFrom(utf8);
}

void SecureBytes::resize(std::size_t size) {
    if (size == size_) {
        return;
    }
    // Building a fresh buffer and move-assigning it wipes the old storage; e.g. 4 bytes resized to
    // 6 copies 4 and leaves 2 zero bytes.
    SecureBytes resized(size);
    if (size_ > 0 && size > 0) {
        std::memcpy(resized.data(), data_.get(), size < size_ ? size : size_);
    }
    *this = std::move(resized);
}

void SecureBytes::clear() {
    secureWipe(data_.get(), size_);
    data_.reset();
    size_ = 0;
}

bool SecureBytes::equals(ByteView other) const {
    if (other.size() != size_) {
        return false;
    }
    if (size_ == 0) {
        return true;
    }
    return sodium_memcmp(data_.get(), other.data(), size_) == 0;
}

} // namespace signet
