/*
 * Registers the identity-administration scenes with the scene registry and builds the options
 * screen.
 */
#include "screens/identity/IdentityAdminScenes.h"

#include "screens/identity/DevelopmentViewController.h"
#include "screens/identity/OptionsAndFlagsViewController.h"
#include "uikit/SceneRegistry.h"

namespace signet {

void registerIdentityAdminScenes() {
    SceneRegistry::registerScene(optionsAndFlagsBoard, optionsAndFlagsScene,
                                 [] { return std::make_unique<OptionsAndFlagsViewController>(); });
    if (DevelopmentViewController::isEnabled())
        SceneRegistry::registerScene(developmentBoard, developmentScene,
                                     [] { return std::make_unique<DevelopmentViewController>(); });
}

std::unique_ptr<ViewController> makeOptionsAndFlagsScreen() {
    // Both functions use the same board and scene names, so this lookup finds what
    // registerIdentityAdminScenes added, including any factory registered in its place.
    if (SceneRegistry::hasScene(optionsAndFlagsBoard, optionsAndFlagsScene))
        return SceneRegistry::instantiate(optionsAndFlagsBoard, optionsAndFlagsScene);
    return std::make_unique<OptionsAndFlagsViewController>();
}

} // namespace signet
