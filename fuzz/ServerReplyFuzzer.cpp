// A site's reply body: read as it came, and, so that the checks past the encoding are reached too,
// the input taken as the decoded reply lines and encoded first. A reply is read whole or refused with
// its own error; the question it carries is read as the sign-in reads it.

#include "FuzzSupport.h"

#include "protocol/ASKParameter.h"
#include "protocol/SQRLResponse.h"

using namespace signet;
using signet::fuzz::require;

namespace {

void readReply(const QByteArray& body) {
    std::optional<SQRLResponse> reply;
    try {
        reply = SQRLResponse::fromData(body);
    } catch (const SQRLResponseError& error) {
        require(error.code() != SQRLResponseError::Code::HardError ||
                    (error.flags().contains(TIF::SQRL_CLIENT_FAIL) &&
                     !error.flags().contains(TIF::SQRL_TRANSIENT_ERROR)),
                "a hard error carries the flags that made it");
        return;
    }
    require(!body.isEmpty() && body.size() <= SQRLResponse::maximumLength, "a reply has a bounded length");
    require(reply->responseData == body && reply->bas64URLServerParameter == QString::fromLatin1(body),
            "a reply keeps its body as the next request's server value");
    require(!reply->tif.contains(TIF::SQRL_NOT_SUPPORTED) &&
                !reply->tif.contains(TIF::SQRL_BAD_ID_ASSOCIATION),
            "a reply read has no refusing flag");
    require(SQRLResponse::validate(body), "a reply read passes the first checks");
    if (reply->ask) {
        try {
            const ASKParameter question(*reply->ask);
            require(!question.buttons().empty(), "a question read has its text");
        } catch (const ASKParameter::ASKError&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = fuzz::bytesOf(data, size);
    readReply(input);
    readReply(input.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    return 0;
}
