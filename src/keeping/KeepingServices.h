#pragma once

namespace signet {

class Resolver;

// Registers the keeping layer's services: the process's Client, and the keeping of a developed
// password when a new type-1 block is made. The platform's are registered beside them.
void registerKeepingServices(Resolver& container);

} // namespace signet
