/*
 * A BaseN codec fixed to the 56-character alphabet that its class declares.
 */
#pragma once

#include "identity/BaseN.h"

namespace signet {

class Base56 : public BaseN {
public:
    static inline const QString ALPHABET =
        QStringLiteral("23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz");

    Base56()
        : BaseN(ALPHABET) {}
};

} // namespace signet
