#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <QString>

namespace signet {

// Quality of service of the global queues, highest first.
enum class QualityOfService { UserInteractive, UserInitiated, Default, Utility, Background };

// A queue of work items. The main queue runs on the Qt event loop of the main thread, the global
// queues on thread pools, serial queues one item at a time in order. Tests swap in a ManualQueue.
// Work added to the main queue before the QCoreApplication exists is kept and handed to the event
// loop, in order, when the application object is constructed; work added after it is destroyed is
// dropped (so sync() onto it then never returns). Delayed work on the other queues is timed by one
// internal thread, not an event loop. The pools are never torn down: work still running at exit is
// abandoned rather than waited for.
class DispatchQueue {
public:
    using Work = std::function<void()>;
    virtual ~DispatchQueue() = default;

    virtual void async(Work work) = 0;
    virtual void asyncAfter(std::chrono::milliseconds delay, Work work) = 0;
    // Runs work and waits for it; runs it inline when called from this queue itself.
    virtual void sync(Work work);
    // True when the calling thread is running an item of this queue (always true for the
    // main queue on the main thread).
    [[nodiscard]] virtual bool isCurrent() const = 0;
    [[nodiscard]] virtual QString label() const = 0;

    static DispatchQueue& main();
    static DispatchQueue& global(QualityOfService qos = QualityOfService::Default);
    [[nodiscard]] static std::shared_ptr<DispatchQueue> makeSerial(const QString& label);

    // Test hook: replaces the main queue (nullptr restores the real one). Not thread safe.
    static void setMainForTesting(DispatchQueue* queue);
};

// A queue that only runs when the test drains it, with its own clock for delayed work.
class ManualQueue final : public DispatchQueue {
public:
    explicit ManualQueue(QString label = QStringLiteral("manual"));
    ~ManualQueue() override;

    void async(Work work) override;
    void asyncAfter(std::chrono::milliseconds delay, Work work) override;
    // On the thread that created the queue, queues work and drains (so it runs after what is
    // already due); on any other thread, waits until the owner drains it.
    void sync(Work work) override;
    [[nodiscard]] bool isCurrent() const override;
    [[nodiscard]] QString label() const override;

    // Runs every item that is due, including items added while draining. Returns how many ran.
    std::size_t drain();
    // Moves the queue's clock forward and runs what became due.
    std::size_t advance(std::chrono::milliseconds by);
    [[nodiscard]] std::size_t pending() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace signet
