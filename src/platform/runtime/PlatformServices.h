#pragma once

namespace signet {

class Resolver;

// Registers the host services every layer resolves through the container: the keychain backend
// and key services in the Secret Service, user presence through polkit, the system's browser
// opener and the application store (on Linux, one without products or payments). Each is made at
// its first lookup.
void registerPlatformServices(Resolver& container);

} // namespace signet
