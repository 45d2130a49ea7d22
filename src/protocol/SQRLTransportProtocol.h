#pragma once

#include "protocol/SQRLResponse.h"
#include "protocol/URLComponents.h"

#include <exception>
#include <functional>
#include <optional>
#include <QString>

namespace signet {

// Posts one form body to a site and hands back the parsed reply or the error, exactly once.
class SQRLTransportProtocol {
public:
    // Exactly one of the two is present. The error is an SQRLHTTPError or an SQRLResponseError.
    using Completion = std::function<void(std::optional<SQRLResponse>, std::exception_ptr)>;

    virtual ~SQRLTransportProtocol() = default;
    virtual void post(const URLComponents& url, const QString& body, Completion completion) const = 0;
};

} // namespace signet
