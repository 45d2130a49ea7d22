#include "keeping/RescueCode.h"

#include <QtGlobal>
#include <sodium.h>

namespace signet {

RescueCode::RescueCode() {
    if (sodium_init() < 0) {
        // Without a random source no code is safe to show; stop rather than make a weak one.
        qFatal("The random source could not be initialised.");
    }
    // One uniform draw per digit: decimal byte values would favour some digits and carry
    // fewer bits than 24 random digits.
    string.reserve(kLength);
    for (int i = 0; i < kLength; ++i) {
        string.append(QChar(u'0' + static_cast<char16_t>(randombytes_uniform(10))));
    }
}

QString RescueCode::formatted(const QString& text) {
    if (text.size() <= 4) {
        return text;
    }
    return text.left(4) + QLatin1Char('-') + formatted(text.mid(4));
}

} // namespace signet
