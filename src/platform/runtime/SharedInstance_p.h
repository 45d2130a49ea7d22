#pragma once

#include <memory>
#include <mutex>

namespace signet {

// A process-wide service made on first use, which tests may replace at any time.
template <class Interface> class SharedInstance {
public:
    template <class Default> [[nodiscard]] std::shared_ptr<Interface> get() {
        std::lock_guard lock(mutex_);
        if (!instance_) {
            instance_ = std::make_shared<Default>();
        }
        return instance_;
    }

    void set(std::shared_ptr<Interface> instance) {
        std::lock_guard lock(mutex_);
        instance_ = std::move(instance);
    }

private:
    std::mutex mutex_;
    std::shared_ptr<Interface> instance_;
};

} // namespace signet
