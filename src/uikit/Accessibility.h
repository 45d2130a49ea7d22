#pragma once

namespace signet {

// The desktop's accessibility wishes that screens follow. Linux desktops offer no "reduce
// transparency" switch, so it is off unless SIGNET_REDUCE_TRANSPARENCY=1 or a caller sets it.
namespace Accessibility {
[[nodiscard]] bool isReduceTransparencyEnabled();
void setReduceTransparencyEnabled(bool enabled);
} // namespace Accessibility

} // namespace signet
