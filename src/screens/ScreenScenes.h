#pragma once

namespace signet {

// Registers the screens' storyboard scenes and the screens the shell makes in code (see
// app/SceneNames.h). Run once at start-up, after the shell's own scenes.
void registerScreenScenes();

} // namespace signet
