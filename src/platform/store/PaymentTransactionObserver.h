#pragma once

#include "platform/store/PaymentTransaction.h"

#include <vector>

namespace signet {

class PaymentQueue;
class StoreError;

// Told of the payment queue's changes, on a thread the store chooses.
class PaymentTransactionObserver {
public:
    virtual ~PaymentTransactionObserver() = default;

    virtual void updatedTransactions(PaymentQueue& queue,
                                     const std::vector<PaymentTransaction>& transactions) = 0;
    // A restore delivered every restored transaction (possibly none).
    virtual void restoreCompletedTransactionsFinished(PaymentQueue& queue) = 0;
    virtual void restoreCompletedTransactionsFailed(PaymentQueue& queue, const StoreError& error) = 0;
};

} // namespace signet
