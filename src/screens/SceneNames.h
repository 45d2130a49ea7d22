#pragma once

namespace signet {

// The storyboards and scenes looked up by name. The screens library registers its own at start-up
// (registerScreenScenes), the shell its network screens; the two screens that are built in code
// are kept on the "Main" board under their class names.
namespace SceneNames {
inline constexpr char mainBoard[] = "Main";
inline constexpr char noNetwork[] = "NoNetwork";
inline constexpr char onWifi[] = "OnWifi";
inline constexpr char onCellular[] = "OnCellular";
inline constexpr char scanner[] = "QRScannerViewController";
inline constexpr char identityTypeChooser[] = "NewIDTypeChooserViewController";
// Boards whose initial scene is the screen.
inline constexpr char authenticateBoard[] = "Authenticate";
inline constexpr char foundIdentityOnInstallBoard[] = "FoundIdentityOnInstall";
} // namespace SceneNames

} // namespace signet
