#pragma once

#include <functional>
#include <memory>

namespace signet {

class ViewController;

// A weak reference to a screen that any thread may hold and use: work handed to it runs on the
// main thread only while the screen lives, also when the screen goes away on the main thread at
// the same moment. Taken on the main thread with ViewController::reference().
class ScreenReference {
public:
    struct Liveness;

    ScreenReference() = default;
    explicit ScreenReference(std::shared_ptr<Liveness> liveness)
        : liveness_(std::move(liveness)) {}

    // False once the screen has gone (racy by nature: for information only).
    [[nodiscard]] bool isAlive() const;
    // Queues work to the main thread; dropped when the screen is gone by then.
    void asyncOnMain(std::function<void(ViewController&)> work) const;

private:
    std::shared_ptr<Liveness> liveness_;
};

} // namespace signet
