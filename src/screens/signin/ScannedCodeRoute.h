#pragma once

#include "identity/S4Identity.h"
#include "protocol/URLComponents.h"

#include <optional>
#include <QByteArray>
#include <QString>
#include <vector>

namespace signet {

// One code as the routing reads it: the bytes of a byte-mode first segment, then the text.
struct ScannedCode {
    std::optional<QByteArray> data;
    std::optional<QString> string;
};

// What one photo's codes ask for. Only a photo of one code is acted on: bytes that hold an
// identity import it (one with a password block), otherwise a sqrl link in the text starts a
// sign-in. Nothing here touches a screen, so anything a camera sees can be tried on it alone.
struct ScannedCodeRoute {
    enum class Kind {
        NoCode,
        SeveralCodes,
        ImportIdentity,
        RescueCodeOnlyIdentity,
        UnrecognisedData,
        InvalidLink,
        SignIn,
    };

    Kind kind = Kind::NoCode;
    std::optional<S4Identity> identity; // the identity to import
    // The link to sign in with: the code's text as decoded, which passed the link check.
    std::optional<QString> link;

    [[nodiscard]] static ScannedCodeRoute of(const std::vector<ScannedCode>& codes);
};

} // namespace signet
