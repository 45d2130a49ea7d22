#pragma once

#include <functional>

class QObject;
class QThreadPool;

// Work handed to another thread through Qt's event queue or a Qt thread pool. Qt orders the
// handing over and the work with locks of its own, which the thread sanitizer cannot see in a Qt
// built without it; these hand over under one lock of ours that the work takes first, so every
// build sees the same order.
namespace signet::threadHandoff {

// Runs work on the context object's thread, later.
void post(QObject* context, std::function<void()> work);
// Runs work on the context object's thread and waits until it is done. Not from that thread.
void run(QObject* context, const std::function<void()>& work);
void start(QThreadPool& pool, std::function<void()> work);

} // namespace signet::threadHandoff
