#pragma once

#include "platform/store/PaymentTransactionObserver.h"

#include <memory>
#include <mutex>
#include <vector>

namespace signet {

// The observers of a payment queue, held weakly; a queue tells the live ones from a snapshot, so
// an observer may add or remove observers while it is told.
class PaymentObservers {
public:
    void add(const std::shared_ptr<PaymentTransactionObserver>& observer);
    void remove(const PaymentTransactionObserver* observer);
    [[nodiscard]] std::vector<std::shared_ptr<PaymentTransactionObserver>> live() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<PaymentTransactionObserver>> observers_;
};

} // namespace signet
