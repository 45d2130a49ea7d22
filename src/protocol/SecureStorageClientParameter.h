#pragma once

#include "keeping/SecureStorage.h"
#include "protocol/SQRLClientParameter.h"
#include "protocol/SQRLResponse.h"
#include "protocol/TransactionStructure.h"
#include "protocol/URLComponents.h"

#include <optional>

namespace signet {

// The client value of a request for the link, filled from the key service: idk always, pidk while
// a previous identity is being tried, suk and vuk on an ident when the site did not know the
// current identity alone, btn and opt from the transaction. Throws SecureStoreError
// (CannnotDeriveIDK) when the site key cannot be derived.
[[nodiscard]] SQRLClientParameter clientParameter(const SecureStorage& storage, const URLComponents& link,
                                                  const std::optional<SQRLResponse>& lastResponse,
                                                  SQRLClientParameter::Cmd command,
                                                  const TransactionStructure& transaction);

} // namespace signet
