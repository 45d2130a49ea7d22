#pragma once

namespace signet {

class Resolver;

// Registers the host services every layer resolves through the container: the keychain backend
// and key services in the Secret Service, user presence through polkit, and the system's browser
// opener. Each is made at its first lookup.
void registerPlatformServices(Resolver& container);

} // namespace signet
