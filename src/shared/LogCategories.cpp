/*
 * Supplies the log subsystem name and the shared loggers. Each is built in a function-local
 * static, so it is made on the first call, its initialisation is thread-safe, and the same object
 * is returned afterwards.
 */
#include "shared/LogCategories.h"

#include "platform/runtime/Bundle.h"
#include "shared/ProcessConstants.h"

namespace signet {

const QString& logSubsystem() {
    // The lambda runs once, during the static's initialisation, so a later change of the main
    // bundle's identifier is never seen here.
    static const QString subsystem = [] {
        const QString identifier = Bundle::main().identifier();
        // Logging must keep working even without an identifier.
        return identifier.isEmpty() ? QString::fromLatin1(kApplicationBundleIdentifier) : identifier;
    }();
    return subsystem;
}

namespace LogCategory {

// Each use defines one accessor whose logger is named by the stringised argument, so the logger
// name always matches the function name.
#define SIGNET_SHARED_CATEGORY(name)                                                                         \
    const Logger& name() {                                                                                   \
        static const Logger logger(#name);                                                                   \
        return logger;                                                                                       \
    }

SIGNET_SHARED_CATEGORY(enScryptIterations)
SIGNET_SHARED_CATEGORY(enScryptTime)
SIGNET_SHARED_CATEGORY(GCMEncrypt)
SIGNET_SHARED_CATEGORY(GCMDecrypt)
SIGNET_SHARED_CATEGORY(AppLifeCycle)
SIGNET_SHARED_CATEGORY(NetworkReashability)
SIGNET_SHARED_CATEGORY(IDBackup)
SIGNET_SHARED_CATEGORY(S4Identity)
SIGNET_SHARED_CATEGORY(InsecureStorage)
SIGNET_SHARED_CATEGORY(SecureStorage)
SIGNET_SHARED_CATEGORY(URLOpen)
SIGNET_SHARED_CATEGORY(TransactionState)
SIGNET_SHARED_CATEGORY(QueryAction)
SIGNET_SHARED_CATEGORY(IdentAction)
SIGNET_SHARED_CATEGORY(S4Type1)
SIGNET_SHARED_CATEGORY(S4Type2)

#undef SIGNET_SHARED_CATEGORY

} // namespace LogCategory

} // namespace signet
