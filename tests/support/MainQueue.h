#pragma once

#include "platform/runtime/Dispatch.h"

#include <atomic>
#include <memory>
#include <QTest>

namespace signet::testing {

// Waits until the main thread has run everything queued to it before the call: after it, work
// that was queued earlier has either run or been dropped, so its absence can be checked.
[[nodiscard]] inline bool drainMainQueue(int timeoutMs = 5000) {
    auto ran = std::make_shared<std::atomic<bool>>(false);
    DispatchQueue::main().async([ran] { *ran = true; });
    return QTest::qWaitFor([&] { return ran->load(); }, timeoutMs);
}

} // namespace signet::testing
