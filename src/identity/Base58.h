/*
 * A BaseN codec built on the class's ALPHABET constant. The class also carries several other digit
 * sets as static strings, each listed in digit order.
 */
#pragma once

#include "identity/BaseN.h"

namespace signet {

class Base58 : public BaseN {
public:
    static inline const QString BASE16 = QStringLiteral("0123456789ABCDEF");
    static inline const QString BASE36 = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static inline const QString BASE52 =
        QStringLiteral("0123456789BCDFGHJKLMNPQRSTVWXYZbcdfghjklmnpqrstvwxyz");
    // Only this set reaches the constructor. The other constants are not used anywhere in this
    // class.
    static inline const QString ALPHABET =
        QStringLiteral("123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz");
    static inline const QString BASE62 =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    static inline const QString ZBASE64 =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

    Base58()
        : BaseN(ALPHABET) {}
};

} // namespace signet
