#pragma once

#include "protocol/Browser.h"
#include "protocol/URLComponents.h"
#include "protocol/WebserverResponse.h"

#include <optional>
#include <QUrl>

namespace signet {

// The loopback server's one callback into the transaction that owns it. Called on the main
// thread; the completion may be answered later, from any thread, once.
class SQRLWebserverDelegateProtocol {
public:
    virtual ~SQRLWebserverDelegateProtocol() = default;
    virtual void didReceiveBrowserRequest(const URLComponents& link, const QUrl& requestURL,
                                          const WebserverResponseCompletion& completion,
                                          const std::optional<Browser>& browser) = 0;
};

} // namespace signet
