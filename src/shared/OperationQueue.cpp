/*
 * Supplies a shared queue that forwards every call to DispatchQueue::main() at the moment the call
 * is made, rather than holding the main queue itself.
 */
#include "shared/OperationQueue.h"

namespace signet {

namespace {

class MainQueueForwarder final : public DispatchQueue {
public:
    void async(Work work) override { DispatchQueue::main().async(std::move(work)); }
    void asyncAfter(std::chrono::milliseconds delay, Work work) override {
        DispatchQueue::main().asyncAfter(delay, std::move(work));
    }
    void sync(Work work) override { DispatchQueue::main().sync(std::move(work)); }
    bool isCurrent() const override { return DispatchQueue::main().isCurrent(); }
    QString label() const override { return DispatchQueue::main().label(); }
};

} // namespace

OperationQueue mainOperationQueue() {
    // There is one forwarder for the process, and every caller gets a copy of the same shared
    // pointer.
    static const OperationQueue queue = std::make_shared<MainQueueForwarder>();
    return queue;
}

} // namespace signet
