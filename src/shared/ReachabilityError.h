#pragma once

#include <exception>
#include <QByteArray>
#include <QString>

namespace signet {

// A failure of the reachability monitor, with the provider's error code read when it was reported.
class ReachabilityError : public std::exception {
public:
    enum class Code {
        FailedToCreateWithAddress,
        UnableToSetCallback,
        UnableToSetDispatchQueue,
        UnableToGetFlags
    };

    ReachabilityError(Code code, int platformCode, QString message)
        : code_(code)
        , platformCode_(platformCode)
        , message_(std::move(message))
        , what_(message_.toUtf8()) {}

    [[nodiscard]] Code code() const { return code_; }
    [[nodiscard]] int platformCode() const { return platformCode_; }
    [[nodiscard]] const QString& message() const { return message_; }
    [[nodiscard]] const char* what() const noexcept override { return what_.constData(); }

private:
    Code code_;
    int platformCode_;
    QString message_;
    QByteArray what_;
};

} // namespace signet
