/*
 * Registers the factory that builds each protocol transport as an HTTPS transport carrying this
 * client's User-Agent.
 */
#include "protocol/ProtocolServices.h"

#include "platform/runtime/Resolver.h"
#include "protocol/SQRLHTTPTransport.h"
#include "shared/SQRLConstants.h"

namespace signet {

namespace {

// The credit at the start of every request's User-Agent.
const QString& productCredit() {
    // Made once, on first use; the language makes that first initialization thread-safe.
    static const QString credit = QStringLiteral("Signet SQRL client for Linux");
    return credit;
}

} // namespace

void registerProtocolServices(Resolver& container) {
    container
        .registerService<std::shared_ptr<SQRLTransportProtocol>>(
            []() -> std::shared_ptr<SQRLTransportProtocol> {
                auto transport = std::make_shared<SQRLHTTPTransport>();
                // The version text follows the credit directly, and the agent is set before the
                // transport is handed out.
                transport->useragent = productCredit() + SQRLConstants::versionString();
                return transport;
            })
        .withScope(ResolverScope::unique());
}

} // namespace signet
