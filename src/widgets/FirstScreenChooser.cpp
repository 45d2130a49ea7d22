/*
 * Resolves the globally registered shared pointer to the chooser and returns a reference to its
 * object.
 */
#include "widgets/FirstScreenChooser.h"

#include "platform/runtime/Resolver.h"

namespace signet {

FirstScreenChooser& FirstScreenChooser::shared() {
    return *Resolver::resolveGlobal<std::shared_ptr<FirstScreenChooser>>();
}

} // namespace signet
