#pragma once

namespace signet {

// The storyboards and scenes the shell looks up by name. The screens library registers every
// one of them at start-up (registerScreenScenes); the two screens that are built in code are
// kept on the "Main" board under their class names, so the shell can make them without linking
// the screens library.
namespace SceneNames {
inline constexpr char mainBoard[] = "Main";
inline constexpr char noNetwork[] = "NoNetwork";
inline constexpr char scanner[] = "QRScannerViewController";
inline constexpr char identityTypeChooser[] = "NewIDTypeChooserViewController";
// Boards whose initial scene is the screen.
inline constexpr char authenticateBoard[] = "Authenticate";
inline constexpr char foundIdentityOnInstallBoard[] = "FoundIdentityOnInstall";
} // namespace SceneNames

} // namespace signet
