#pragma once

// Field readers for the keyed-record forms of the S4 blocks and the identity.

#include "identity/HexStringValue.h"
#include "identity/KeyedDecodingError.h"

#include <cstdint>
#include <QJsonObject>
#include <QJsonValue>

namespace signet::keyed {

inline QJsonValue require(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) {
        throw KeyedDecodingError(KeyedDecodingError::Code::KeyNotFound, key);
    }
    return value;
}

// A whole JSON number; fractions and other kinds are refused.
inline std::int64_t integer(const QJsonObject& object, const QString& key) {
    const QJsonValue value = require(object, key);
    if (!value.isDouble() || value.toInteger(0) != value.toInteger(1)) {
        throw KeyedDecodingError(KeyedDecodingError::Code::TypeMismatch, key);
    }
    return value.toInteger();
}

template <typename Hex> Hex hex(const QJsonValue& value, const QString& key) {
    auto decoded = Hex::fromJson(value);
    if (!decoded) {
        throw KeyedDecodingError(KeyedDecodingError::Code::TypeMismatch, key);
    }
    return std::move(*decoded);
}

template <typename Hex> Hex hex(const QJsonObject& object, const QString& key) {
    return hex<Hex>(require(object, key), key);
}

} // namespace signet::keyed
