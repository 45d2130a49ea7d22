#pragma once

#include "platform/store/Payment.h"
#include "platform/store/StoreError.h"

#include <optional>
#include <QString>

namespace signet {

enum class PaymentTransactionState { Purchasing, Purchased, Failed, Restored, Deferred };

// One payment's progress in the payment queue. A failed transaction may carry the error.
struct PaymentTransaction {
    QString transactionIdentifier;
    Payment payment;
    PaymentTransactionState state = PaymentTransactionState::Purchasing;
    std::optional<StoreError> error;
};

} // namespace signet
