#pragma once

#include "platform/runtime/Dispatch.h"

#include <memory>

namespace signet {

// A queue that progress observers and platform-backed progress nodes are told on, held shared so
// queued work never outlives it.
using OperationQueue = std::shared_ptr<DispatchQueue>;

// The main queue, looked up each time work is added, so a test's replacement main queue is used.
[[nodiscard]] OperationQueue mainOperationQueue();

} // namespace signet
