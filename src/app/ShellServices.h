#pragma once

namespace signet {

class Resolver;

// Registers what the shell provides to the screens: the first-screen chooser. Run after the
// screens' own services.
void registerShellServices(Resolver& container);

} // namespace signet
