#pragma once

namespace signet {

class Resolver;

// Registers the services of the screens: the tip jar's store adaptor, made at its first lookup
// over the container's store. Run after the composition root has registered the other layers.
void registerScreenServices(Resolver& container);

} // namespace signet
