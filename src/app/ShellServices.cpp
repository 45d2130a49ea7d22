/*
 * Connects the shell to the service container. A chooser that forwards to InitialVCChooser's
 * static functions is registered as the screens' FirstScreenChooser. registerApplicationServices
 * registers the layers in order: the composition root, then the screens, then the shell. The
 * shell's entries therefore come after those they build on.
 */
#include "app/ShellServices.h"

#include "app/InitialVCChooser.h"
#include "platform/runtime/ServiceRegistration.h"
#include "protocol/CompositionRoot.h"
#include "screens/ScreenServices.h"
#include "widgets/FirstScreenChooser.h"

namespace signet {

namespace {

class ShellFirstScreenChooser final : public FirstScreenChooser {
public:
    // forURL is passed through unchanged, so a launch from a link and a normal launch may give
    // different screens.
    std::unique_ptr<ViewController> initialViewController(bool forURL) override {
        return InitialVCChooser::initialViewController(forURL);
    }
    ViewController* topMostViewController(ViewController* controller) override {
        return InitialVCChooser::topMostViewController(controller);
    }
};

} // namespace

void registerShellServices(Resolver& container) {
    registerSingle<FirstScreenChooser>(container, [] { return std::make_shared<ShellFirstScreenChooser>(); });
}

void registerApplicationServices(Resolver& container) {
    registerServices(container);
    registerScreenServices(container);
    registerShellServices(container);
}

} // namespace signet
