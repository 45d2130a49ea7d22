/*
 * Function-local statics supply the shared bundle identifier and logger, each made on first use
 * and reused after that.
 */
#include "keeping/ZyKeychain.h"

#include "platform/runtime/Bundle.h"
#include "platform/runtime/Logger.h"

namespace signet {

const QString& ZyKeychain::bundleIdentifier() {
    static const QString identifier = Bundle::main().identifier();
    return identifier;
}

const Logger& ZyKeychain::log() {
    static const Logger logger("ZyKeychain");
    return logger;
}

} // namespace signet
