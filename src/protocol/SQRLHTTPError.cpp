/*
 * Builds the transport's error for an exchange with no usable answer. Three factories each fill
 * only the part their case needs: a session error for no response code, the HTTP response for an
 * unsupported status, and nothing for missing data. localizedDescription turns that part into
 * text, and the code's name is the standard exception text.
 */
#include "protocol/SQRLHTTPError.h"

#include "shared/LocalizedTexts.h"

namespace signet {

namespace {

const QString& textFor(SQRLHTTPError::SessionError::Kind kind) {
    using Kind = SQRLHTTPError::SessionError::Kind;
    switch (kind) {
    case Kind::CertificateNotVerified:
        return Texts::SiteCertificateNotVerified();
    case Kind::SecureConnectionFailed:
        return Texts::SecureConnectionFailed();
    case Kind::Unreachable:
        return Texts::SiteUnreachable();
    case Kind::TimedOut:
        return Texts::SiteTimedOut();
    case Kind::Failed:
        break;
    }
    // Kind::Failed lands here, and so does any value outside the listed kinds.
    return Texts::SiteConnectionFailed();
}

QString describe(const SQRLHTTPError::SessionError& error) {
    const QString& ours = textFor(error.kind);
    if (error.networkDescription.isEmpty())
        return ours;
    // For example, the unreachable text with the network text "Host not found" becomes that text
    // followed by " (Host not found)".
    return ours + QStringLiteral(" (") + error.networkDescription + QLatin1Char(')');
}

const char* codeName(SQRLHTTPError::Code code) {
    switch (code) {
    case SQRLHTTPError::Code::NoResponseCode:
        return "NoResponseCode";
    case SQRLHTTPError::Code::UnsupportedHTTPResponse:
        return "UnsupportedHTTPResponse";
    case SQRLHTTPError::Code::NoResponseData:
        return "NoResponseData";
    }
    return "";
}

} // namespace

SQRLHTTPError::SQRLHTTPError(Code code, std::optional<SessionError> serverError,
                             std::optional<HTTPResponse> response)
    : std::runtime_error(codeName(code))
    , code_(code)
    , serverError_(std::move(serverError))
    , response_(std::move(response)) {}

SQRLHTTPError SQRLHTTPError::noResponseCode(std::optional<SessionError> serverError) {
    return SQRLHTTPError(Code::NoResponseCode, std::move(serverError), std::nullopt);
}

SQRLHTTPError SQRLHTTPError::unsupportedHTTPResponse(HTTPResponse response) {
    return SQRLHTTPError(Code::UnsupportedHTTPResponse, std::nullopt, std::move(response));
}

SQRLHTTPError SQRLHTTPError::noResponseData() {
    return SQRLHTTPError(Code::NoResponseData, std::nullopt, std::nullopt);
}

std::optional<QString> SQRLHTTPError::localizedDescription() const {
    switch (code_) {
    case Code::NoResponseCode:
        // Absent when the exchange ended with no session error, as when a reply carries no status,
        // no transfer error and no time-out.
        if (serverError_)
            return describe(*serverError_);
        return std::nullopt;
    case Code::UnsupportedHTTPResponse:
        return QStringLiteral("HTTP Response Code: (%1) unsupported")
            .arg(response_ ? response_->statusCode : 0);
    case Code::NoResponseData:
        return QStringLiteral("Unhandled");
    }
    return std::nullopt;
}

} // namespace signet
