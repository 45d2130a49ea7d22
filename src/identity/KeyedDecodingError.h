#pragma once

#include <QString>
#include <stdexcept>

namespace signet {

// A keyed record (JSON object) of an identity or one of its blocks could not be decoded.
class KeyedDecodingError : public std::runtime_error {
public:
    enum class Code { KeyNotFound, TypeMismatch };

    KeyedDecodingError(Code code, const QString& key)
        : std::runtime_error(((code == Code::KeyNotFound ? QStringLiteral("key not found: ")
                                                         : QStringLiteral("value of the wrong kind: ")) +
                              key)
                                 .toStdString())
        , code_(code)
        , key_(key) {}

    [[nodiscard]] Code code() const noexcept { return code_; }
    [[nodiscard]] const QString& key() const noexcept { return key_; }

private:
    Code code_;
    QString key_;
};

} // namespace signet
