/*
 * Builds the signed body of one request. sign collects signatures from the shared client's secure
 * storage over the encoded client value joined to the server value, and formBody joins the fields
 * in a fixed order. sign must run after clientParameter and serverParameter are set, because the
 * signed message is read from them.
 */
#include "protocol/SQRLRequest.h"

#include "identity/Codecs.h"
#include "keeping/Client.h"

namespace signet {

namespace {

// Every field, the last one included, ends with '&', and each value is appended exactly as given.
void addField(QString& body, const char* name, const QString& value) {
    body += QLatin1String(name) + QLatin1Char('=') + value + QLatin1Char('&');
}

} // namespace

QString SQRLRequest::signedMessage() const {
    return clientParameter.encodedValue() + serverParameter.server;
}

void SQRLRequest::sign(const TransactionStructure& transaction, SQRLClientParameter::Cmd command) {
    using Error = SecureStorage::SecureStoreError;
    // Clearing first means a call that throws never leaves signatures from an earlier call in the
    // body.
    ids.reset();
    pids.reset();
    urs.reset();

    const std::optional<SecureStorage> storage = Client::shared().secureStorage();
    const auto imk = storage ? storage->identityMasterKey() : std::nullopt;
    if (!imk)
        throw Error(Error::Code::CannotDeriveIMK);
    const QString message = signedMessage();
    ids = imk->sign(sqrlURL, message);

    // When archivedIdentity is above totalArchivedIdenties, no previous identity is tried and only
    // ids is set.
    if (transaction.totalArchivedIdenties < transaction.archivedIdentity)
        return;
    const auto pimk = storage->previousIdentityMasterKey(transaction.archivedIdentity);
    if (!pimk) {
        ids.reset();
        throw Error(Error::Code::CannotDerivePIMK);
    }
    pids = pimk->sign(sqrlURL, message);

    // urs is added only for ident, and only when the last reply carried suk. An suk that does not
    // decode skips urs without any error.
    if (command != SQRLClientParameter::Cmd::ident || !transaction.lastResponse ||
        !transaction.lastResponse->suk)
        return;
    const auto serverUnlockKey = base64URLDecodedData(*transaction.lastResponse->suk);
    if (!serverUnlockKey)
        return;
    const auto iuk = storage->previousIdentityUnlockKey(transaction.archivedIdentity);
    if (!iuk) {
        ids.reset();
        pids.reset();
        throw Error(Error::Code::CannotDerivePIMK);
    }
    urs = iuk->signWithUnlockRequestKey(ByteView(*serverUnlockKey), message);
}

QString SQRLRequest::formBody() const {
    QString body;
    addField(body, "client", clientParameter.encodedValue());
    addField(body, "server", serverParameter.server);
    if (ids)
        addField(body, "ids", *ids);
    if (pids)
        addField(body, "pids", *pids);
    if (urs)
        addField(body, "urs", *urs);
    return body;
}

} // namespace signet
