#pragma once

#include <memory>
#include <QString>

namespace signet {

class ViewController;

inline const QString optionsAndFlagsBoard = QStringLiteral("OptionsAndFlags");
inline const QString optionsAndFlagsScene = QStringLiteral("OptionsAndFlagsViewController");
// Registered only when the developer switch is set (DevelopmentViewController::developerSwitch).
inline const QString developmentBoard = QStringLiteral("Development");
inline const QString developmentScene = QStringLiteral("DevelopmentViewController");

// Registers the options screen's scene, and the development screen's; start-up calls it once.
void registerIdentityAdminScenes();
// The options screen from its scene, or made directly while the scene is not registered.
[[nodiscard]] std::unique_ptr<ViewController> makeOptionsAndFlagsScreen();

} // namespace signet
