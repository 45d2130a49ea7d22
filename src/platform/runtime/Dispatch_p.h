#pragma once

#include "platform/runtime/Dispatch.h"

namespace signet {

// Runs one work item with queue marked as the calling thread's current queue.
void runItem(const DispatchQueue& queue, const DispatchQueue::Work& work);

} // namespace signet
