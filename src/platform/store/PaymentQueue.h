#pragma once

#include "platform/store/Payment.h"
#include "platform/store/PaymentTransaction.h"

#include <memory>
#include <vector>

namespace signet {

class PaymentTransactionObserver;

// The store's queue of payments. Outcomes reach the observers as transactions; a transaction in a
// final state (purchased, failed, restored) stays in the queue, and is delivered again at the next
// start, until it is finished. Observers are held weakly and called without any lock held.
class PaymentQueue {
public:
    virtual ~PaymentQueue() = default;

    // Whether this device may make payments at all.
    [[nodiscard]] virtual bool canMakePayments() const = 0;
    virtual void add(const Payment& payment) = 0;
    // Delivers the purchases made earlier as restored transactions, then reports the end.
    virtual void restoreCompletedTransactions() = 0;
    virtual void finishTransaction(const PaymentTransaction& transaction) = 0;
    [[nodiscard]] virtual std::vector<PaymentTransaction> transactions() const = 0;

    virtual void addTransactionObserver(const std::shared_ptr<PaymentTransactionObserver>& observer) = 0;
    virtual void removeTransactionObserver(const PaymentTransactionObserver* observer) = 0;
};

} // namespace signet
