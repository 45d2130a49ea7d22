#pragma once

#include "protocol/SQRLClientParameter.h"
#include "protocol/SQRLHTTPError.h"
#include "protocol/SQRLResponse.h"
#include "protocol/SQRLTransportProtocol.h"
#include "protocol/TransactionStructure.h"
#include "shared/Future.h"

namespace signet {

class NotificationCenter;

// One request of a login, as the engine runs it for query and ident: commits the staged reply,
// builds the client value from the shared client's key service, takes the server value (the last
// reply's body, or the link's own text for the first request), signs, and posts the form body.
// The resolver gets the parsed reply or the first error; nothing is posted when a step before the
// POST fails. "AuthenticateModel.updated" is posted on center after the commit.
void sendSQRLRequest(SQRLClientParameter::Cmd command, const Future<SQRLResponse>::Resolver& resolver,
                     TransactionStructure& transaction, const SQRLTransportProtocol& transport,
                     NotificationCenter& center);

} // namespace signet
