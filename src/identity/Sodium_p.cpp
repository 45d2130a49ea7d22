/*
 * Initialises libsodium once per process and reports whether that succeeded.
 */
#include "identity/Sodium_p.h"

#include <sodium.h>

namespace signet {

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace signet
