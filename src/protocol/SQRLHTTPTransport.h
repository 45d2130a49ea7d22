#pragma once

#include "protocol/SQRLHTTPError.h"
#include "protocol/SQRLTransportProtocol.h"

#include <chrono>
#include <memory>
#include <QByteArray>
#include <QString>

namespace signet {

// Posts a form body to the https form of a link. One transport serves one login: its requests
// share one network access manager, so the second leg reuses the first one's connection and TLS
// session, and nothing is shared with any other transport. No cache, cookies or stored
// credentials are used, TLS verification stays on, and redirects are followed only within the
// same origin. The completion runs exactly once, on the transport's network thread, never on the
// main thread.
class SQRLHTTPTransport final : public SQRLTransportProtocol {
public:
    static inline constexpr std::chrono::milliseconds requestTimeout{7000};
    static inline constexpr std::chrono::milliseconds resourceTimeout{30000};

    SQRLHTTPTransport();

    QString useragent;

    void post(const URLComponents& url, const QString& body, Completion completion) const override;

    // Test hook: CA certificates (PEM) trusted besides the system's, for a site whose certificate
    // a test made. Verification itself is never turned off.
    static void addTrustedCACertificatesForTesting(const QByteArray& pem);
    static void clearTrustedCACertificatesForTesting();
    // Test hook: shorter time-outs (zero restores the defaults above).
    static void setTimeoutsForTesting(std::chrono::milliseconds request, std::chrono::milliseconds resource);

    struct Session;

private:
    std::shared_ptr<Session> session_;
};

} // namespace signet
