#pragma once

#include <chrono>
#include <functional>

class QObject;

namespace signet {

// Queues work to the main thread's event loop, from any thread. The work runs only while context
// lives: a screen passes itself, so nothing queued ever runs on a dead widget. The caller must hold
// context alive while calling.
void asyncOnMain(QObject* context, std::function<void()> work);
void asyncAfterOnMain(QObject* context, std::chrono::milliseconds delay, std::function<void()> work);

} // namespace signet
