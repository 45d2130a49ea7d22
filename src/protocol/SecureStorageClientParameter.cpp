/*
 * Builds the client value of one request from the key service's keys for the link and from the
 * transaction's state. The idk derivation must succeed first; every other key is added only when
 * its key and its derivation are present.
 */
#include "protocol/SecureStorageClientParameter.h"

#include "identity/Codecs.h"
#include "shared/LogCategories.h"

namespace signet {

SQRLClientParameter clientParameter(const SecureStorage& storage, const URLComponents& link,
                                    const std::optional<SQRLResponse>& lastResponse,
                                    SQRLClientParameter::Cmd command,
                                    const TransactionStructure& transaction) {
    using Error = SecureStorage::SecureStoreError;
    const auto imk = storage.identityMasterKey();
    const auto siteKeys = imk ? imk->siteKeyPair(link) : std::nullopt;
    if (!siteKeys) {
        LogCategory::SecureStorage().notice(
            QStringLiteral("Unable to derive idk (site specific public key)"));
        // Thrown both when there is no identity master key and when the site key pair cannot be
        // derived from it.
        throw Error(Error::Code::CannnotDeriveIDK);
    }

    SQRLClientParameter parameter;
    parameter.cmd = command;
    parameter.idk = base64URLEncoded(ByteView(siteKeys->publicKey));

    // archivedIdentity picks which previous identity is tried; without that key, or without its
    // site key, no pidk is sent.
    if (const auto pimk = storage.previousIdentityMasterKey(transaction.archivedIdentity)) {
        if (const auto previousKeys = pimk->siteKeyPair(link))
            parameter.pidk = base64URLEncoded(ByteView(previousKeys->publicKey));
    }

    parameter.btn = transaction.selectedButton;

    // E.g. tif 0x001 alone gives true, so no suk or vuk is sent; 0x003 or 0x000 gives false, so
    // both are sent on an ident. Without a previous reply neither is sent.
    const bool currentIdentityAlone = lastResponse &&
                                      lastResponse->tif.contains(TIF::SQRL_CURRENT_ID_MATCH) &&
                                      !lastResponse->tif.contains(TIF::SQRL_PREVIOUS_ID_MATCH);
    if (command == SQRLClientParameter::Cmd::ident && lastResponse && !currentIdentityAlone) {
        if (const auto ilk = storage.identityLockKey()) {
            if (const auto unlockKeys = ilk->makeServerUnlockKeys()) {
                parameter.suk = base64URLEncoded(ByteView(unlockKeys->first));
                parameter.vuk = base64URLEncoded(ByteView(unlockKeys->second));
            }
        }
    }

    parameter.opt = transaction.clientOptions();
    return parameter;
}

} // namespace signet
