#pragma once

namespace signet {

class Resolver;

// Registers what the shell provides to the screens: the first-screen chooser. Run after the
// screens' own services.
void registerShellServices(Resolver& container);

// Every service of the application, layer by layer as main registers them: the composition root's,
// the screens', then the shell's. A test that runs the screens with the shell registers its fakes
// after this.
void registerApplicationServices(Resolver& container);

} // namespace signet
