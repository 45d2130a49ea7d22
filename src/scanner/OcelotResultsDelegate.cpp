#include "scanner/OcelotResultsDelegate.h"

namespace ocelot {

// Only the delegate owns this token, so weak copies of it expire with the delegate.
OcelotResultsDelegate::OcelotResultsDelegate()
    : lifetime_(std::make_shared<int>(0)) {}

OcelotResultsDelegate::~OcelotResultsDelegate() = default;

} // namespace ocelot
