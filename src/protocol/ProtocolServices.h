#pragma once

namespace signet {

class Resolver;

// Registers the protocol's services: a new HTTPS transport, naming this client in its User-Agent,
// for every login.
void registerProtocolServices(Resolver& container);

} // namespace signet
