/*
 * Runs one step of a login. It commits the staged reply to learn the link, fills and signs an
 * SQRLRequest, then hands the request's form body to the transport. Each failure before the POST
 * rejects the resolver and returns. After the POST, the transport's completion decides between
 * resolve and reject.
 */
#include "protocol/SQRLRequestStep.h"

#include "identity/Codecs.h"
#include "keeping/Client.h"
#include "platform/runtime/Logger.h"
#include "platform/runtime/NotificationCenter.h"
#include "protocol/SecureStorageClientParameter.h"
#include "protocol/SQRLRequest.h"

namespace signet {

namespace {

const Logger& modelLog() {
    static const Logger log("AuthenticateModel");
    return log;
}

} // namespace

void sendSQRLRequest(SQRLClientParameter::Cmd command, const Future<SQRLResponse>::Resolver& resolver,
                     TransactionStructure& transaction, const SQRLTransportProtocol& transport,
                     NotificationCenter& center) {
    const std::optional<URLComponents> link = transaction.commitStagedResponse();
    // The update notice goes out even when the commit yields no link, so observers see the
    // committed state before the rejection.
    center.post(QStringLiteral("AuthenticateModel.updated"));
    if (!link) {
        resolver.reject(std::make_exception_ptr(
            TransactionStructure::Errors(TransactionStructure::Errors::Code::UnableToGetSQRLURL)));
        return;
    }

    SQRLRequest request;
    request.sqrlURL = *link;
    try {
        // An empty storage stands in when there is no key service. sign later reads the key
        // service again and throws CannotDeriveIMK when there is none.
        const SecureStorage storage = Client::shared().secureStorage().value_or(SecureStorage{});
        request.clientParameter =
            clientParameter(storage, *link, transaction.lastResponse, command, transaction);

        if (transaction.lastResponse) {
            // Later requests echo the previous reply body unchanged, as their server value.
            request.serverParameter.server = transaction.lastResponse->bas64URLServerParameter;
        } else {
            const auto text = transaction.firstServerText();
            if (!text) {
                // A link without scheme, host or query cannot name the site it came from.
                resolver.reject(std::make_exception_ptr(
                    TransactionStructure::Errors(TransactionStructure::Errors::Code::UnableToGetSQRLURL)));
                return;
            }
            request.serverParameter.server = base64URLEncoded(ByteView(text->toUtf8()));
        }

        request.sign(transaction, command);
    } catch (...) {
        resolver.reject(std::current_exception());
        return;
    }

    modelLog().debug([&] {
        return QStringLiteral("Client Parameter: ") +
               Logger::privateValue(request.clientParameter.debugDescription());
    });

    transport.post(request.sqrlURL, request.formBody(),
                   [resolver](std::optional<SQRLResponse> reply, std::exception_ptr error) {
                       // An error takes priority over a reply. A completion carrying neither is
                       // turned into noResponseCode with no status.
                       if (error)
                           resolver.reject(error);
                       else if (reply)
                           resolver.resolve(std::move(*reply));
                       else
                           resolver.reject(
                               std::make_exception_ptr(SQRLHTTPError::noResponseCode(std::nullopt)));
                   });
}

} // namespace signet
