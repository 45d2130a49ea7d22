#pragma once

#include <optional>
#include <QString>
#include <QUrl>
#include <stdexcept>

namespace signet {

// Why an exchange with a site gave no usable answer.
class SQRLHTTPError : public std::runtime_error {
public:
    enum class Code { NoResponseCode, UnsupportedHTTPResponse, NoResponseData };

    // The failure the network layer reported, sorted by what a person can do about it.
    struct SessionError {
        enum class Kind { CertificateNotVerified, SecureConnectionFailed, Unreachable, TimedOut, Failed };
        Kind kind = Kind::Failed;
        int code = 0;
        // The network layer's own text, shown after ours; empty when it has none.
        QString networkDescription;
    };
    // The answer of a site whose status was not 200.
    struct HTTPResponse {
        int statusCode = 0;
        QUrl url;
    };

    [[nodiscard]] static SQRLHTTPError noResponseCode(std::optional<SessionError> serverError);
    [[nodiscard]] static SQRLHTTPError unsupportedHTTPResponse(HTTPResponse response);
    [[nodiscard]] static SQRLHTTPError noResponseData();

    [[nodiscard]] Code code() const { return code_; }
    [[nodiscard]] const std::optional<SessionError>& serverError() const { return serverError_; }
    [[nodiscard]] const std::optional<HTTPResponse>& response() const { return response_; }
    // NoResponseCode: what went wrong and what to check, then the network layer's text in
    // parentheses (none without a session error); UnsupportedHTTPResponse:
    // "HTTP Response Code: (<status>) unsupported"; NoResponseData: "Unhandled".
    [[nodiscard]] std::optional<QString> localizedDescription() const;

private:
    SQRLHTTPError(Code code, std::optional<SessionError> serverError, std::optional<HTTPResponse> response);
    Code code_;
    std::optional<SessionError> serverError_;
    std::optional<HTTPResponse> response_;
};

} // namespace signet
