/*
 * Keeps the process-wide reduce-transparency flag, readable and settable from any thread.
 */
#include "uikit/Accessibility.h"

#include <atomic>
#include <QtGlobal>

namespace signet {

namespace {

std::atomic<bool>& reduceTransparency() {
    // The environment is read once, on the first call; only the setter changes it afterwards.
    static std::atomic<bool> enabled{qEnvironmentVariableIntValue("SIGNET_REDUCE_TRANSPARENCY") == 1};
    return enabled;
}

} // namespace

bool Accessibility::isReduceTransparencyEnabled() {
    return reduceTransparency().load();
}

void Accessibility::setReduceTransparencyEnabled(bool enabled) {
    reduceTransparency().store(enabled);
}

} // namespace signet
