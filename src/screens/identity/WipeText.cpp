/*
 * Overwrites a string's characters with libsodium before emptying it, but only when no other copy
 * shares them.
 */
#include "screens/identity/WipeText_p.h"

#include <sodium.h>

namespace signet {

void wipeText(QString& text) {
    if (text.isDetached() && !text.isEmpty())
        sodium_memzero(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text = QString();
}

} // namespace signet
