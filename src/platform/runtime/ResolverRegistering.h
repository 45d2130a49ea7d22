#pragma once

namespace signet {

// Adopted by a root container that registers the process's services; its routine runs once,
// before the first lookup, and must only register.
class ResolverRegistering {
public:
    virtual ~ResolverRegistering() = default;
    virtual void registerServices() = 0;
};

} // namespace signet
