#pragma once

#include "protocol/SQRLClientParameter.h"
#include "protocol/SQRLServerParameter.h"
#include "protocol/TransactionStructure.h"
#include "protocol/URLComponents.h"

#include <optional>
#include <QMap>
#include <QString>

namespace signet {

// One signed SQRL request: the client value, the server value and the signatures over both.
struct SQRLRequest {
    URLComponents sqrlURL;
    SQRLClientParameter clientParameter;
    SQRLServerParameter serverParameter;
    std::optional<QString> ids;
    std::optional<QString> pids;
    std::optional<QString> urs;
    QMap<QString, QString> params;

    // The encoded client value followed directly by the server value: what every signature covers.
    [[nodiscard]] QString signedMessage() const;

    // Fills ids, and pids and urs while a previous identity is being tried, from the shared
    // client's key service. A request is never left unsigned: without a key service or an IMK this
    // throws SecureStoreError CannotDeriveIMK; a missing previous key throws CannotDerivePIMK;
    // signing errors (SQRLKeyError) pass through.
    void sign(const TransactionStructure& transaction, SQRLClientParameter::Cmd command);

    // "client", "server", then "ids", "pids", "urs" when present, each as name=value&.
    [[nodiscard]] QString formBody() const;
};

} // namespace signet
