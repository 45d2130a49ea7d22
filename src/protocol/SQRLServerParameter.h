#pragma once

#include <QString>

namespace signet {

// The "server" value of a request: the base64url of the link's server text for the first
// request of a login, the previous reply body unchanged for every later one.
struct SQRLServerParameter {
    QString server;
};

} // namespace signet
