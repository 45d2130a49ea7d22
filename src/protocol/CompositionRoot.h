#pragma once

namespace signet {

class Resolver;

// The one place the process's services are registered: each layer's, from the platform up. The
// application's main calls it once, before anything resolves. A test calls the registration of
// each layer it links, then registers its fakes over the services they replace.
void registerServices(Resolver& container);

} // namespace signet
