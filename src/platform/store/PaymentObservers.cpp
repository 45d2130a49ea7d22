/*
 * Keeps payment observers as weak pointers: adding skips null and already-held observers, removing
 * also drops expired entries, and live() copies the surviving ones out under the lock.
 */
#include "platform/store/PaymentObservers.h"

#include <algorithm>

namespace signet {

void PaymentObservers::add(const std::shared_ptr<PaymentTransactionObserver>& observer) {
    if (!observer)
        return;
    std::lock_guard lock(mutex_);
    // An expired entry locks to null, so it never blocks re-adding.
    for (const auto& held : observers_)
        if (held.lock() == observer)
            return;
    observers_.push_back(observer);
}

void PaymentObservers::remove(const PaymentTransactionObserver* observer) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [observer](const std::weak_ptr<PaymentTransactionObserver>& held) {
        const auto live = held.lock();
        // Expired entries go too, which keeps the list from growing with dead observers.
        return !live || live.get() == observer;
    });
}

std::vector<std::shared_ptr<PaymentTransactionObserver>> PaymentObservers::live() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<PaymentTransactionObserver>> result;
    for (const auto& held : observers_)
        if (auto observer = held.lock())
            result.push_back(std::move(observer));
    return result;
}

} // namespace signet
