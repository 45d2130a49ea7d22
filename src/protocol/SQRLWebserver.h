#pragma once

#include "protocol/SQRLWebserverDelegateProtocol.h"
#include "protocol/WebserverResponse.h"

#include <chrono>
#include <memory>

namespace signet {

class EmbeddedHttpServer;

// The loopback server of one transaction, on 127.0.0.1 and [::1] port 25519: the transparent GIF for any
// path that holds ".gif", and the hand-off of a base64url link to the delegate, which answers it
// when the login is done. Requests whose Host is not this server's own name are refused.
class SQRLWebserver {
public:
    static inline constexpr quint16 SQRL_HTTP_PORT = 25519;

    // Starts the server; a failed start is logged and the transaction goes on without it.
    explicit SQRLWebserver(std::weak_ptr<SQRLWebserverDelegateProtocol> delegate);
    // Answers every waiting request with the no-transaction page and stops.
    ~SQRLWebserver();
    SQRLWebserver(const SQRLWebserver&) = delete;
    SQRLWebserver& operator=(const SQRLWebserver&) = delete;

    void start();
    void stop();
    [[nodiscard]] bool isRunning() const;

    // How long a waiting browser request is held before it gets the no-transaction page.
    void setAnswerBoundForTesting(std::chrono::milliseconds bound);
    // How long a connection may take to send its request.
    void setReadTimeoutForTesting(std::chrono::milliseconds timeout);
    // Browser requests held open for the transaction's answer.
    [[nodiscard]] int waitingRequestCount() const;

    [[nodiscard]] static WebserverResponse closeTabPage();
    [[nodiscard]] static WebserverResponse transparentGIFResponse();
    [[nodiscard]] static WebserverResponse refusalPage();
    [[nodiscard]] static WebserverResponse rubbishPage();
    [[nodiscard]] static WebserverResponse undecodablePage();
    [[nodiscard]] static WebserverResponse invalidLinkPage();
    [[nodiscard]] static WebserverResponse noTransactionPage();
    // Sent to a waiting browser when its login ends in an error.
    [[nodiscard]] static WebserverResponse loginFailedPage();

private:
    std::weak_ptr<SQRLWebserverDelegateProtocol> delegate_;
    std::unique_ptr<EmbeddedHttpServer> webServer_;
};

} // namespace signet
