#pragma once

#include "platform/runtime/ResolverScopeApplication.h"

namespace signet {

class ResolverScopeCache final : public ResolverScopeApplication {
public:
    // Forgets every stored service.
    void empty();
};

} // namespace signet
