#pragma once

#include <exception>
#include <QByteArray>
#include <QString>

namespace signet {

enum class KeychainErrorCode {
    // No secret store answers on this session.
    Unavailable,
    // The store's collection is locked and could not be unlocked.
    Locked,
    // The user refused the presence check.
    AuthenticationFailed,
    // The user dismissed the presence check.
    UserCanceled,
    // The item needs user presence, but no presence authority exists here.
    PresenceUnavailable,
    // The stored bytes are not of the kind asked for (e.g. not UTF-8 text).
    InvalidData,
    // Any other failure of the store.
    Failed,
};

class KeychainError : public std::exception {
public:
    KeychainError(KeychainErrorCode code, QString message)
        : code_(code)
        , message_(std::move(message))
        , what_(message_.toUtf8()) {}

    [[nodiscard]] KeychainErrorCode code() const noexcept { return code_; }
    // The text shown or logged for the failure.
    [[nodiscard]] QString localizedDescription() const { return message_; }
    [[nodiscard]] const char* what() const noexcept override { return what_.constData(); }

private:
    KeychainErrorCode code_;
    QString message_;
    QByteArray what_;
};

} // namespace signet
