/*
 * Fills a QByteArray of the requested length with random bytes from libsodium's randombytes_buf.
 */
#pragma once

#include <QByteArray>

#include <sodium.h>

#include <cstddef>

namespace signet::testing {

inline QByteArray randomBytes(int count) {
    QByteArray bytes(count, '\0');
    randombytes_buf(bytes.data(), static_cast<std::size_t>(count));
    return bytes;
}

} // namespace signet::testing
