#pragma once

namespace signet {

// The states a control keeps its looks for; a state without a look of its own uses Normal's.
enum class ControlState { Normal, Highlighted, Disabled };

} // namespace signet
