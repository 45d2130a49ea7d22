#pragma once

#include "platform/runtime/Dispatch.h"

#include <atomic>
#include <memory>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>

namespace signet::testing {

// Waits until the main thread has run everything queued to it before the call: after it, work
// that was queued earlier has either run or been dropped, so its absence can be checked.
[[nodiscard]] inline bool drainMainQueue(int timeoutMs = 5000) {
    auto ran = std::make_shared<std::atomic<bool>>(false);
    DispatchQueue::main().async([ran] { *ran = true; });
    return QTest::qWaitFor([&] { return ran->load(); }, timeoutMs);
}

// Drains the main queue, then deletes what was let go of through deleteLater by then (screens a
// transition released, say), so nothing of one test lives on into the next.
[[nodiscard]] inline bool releaseDeferredDeletions(int timeoutMs = 5000) {
    const bool drained = drainMainQueue(timeoutMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return drained;
}

} // namespace signet::testing
