#pragma once

namespace signet {

// The tip jar's payment-queue observer, as the application delegate drives it: attached at launch,
// detached at termination.
class PaymentObserving {
public:
    virtual ~PaymentObserving() = default;
    virtual void startObserving() = 0;
    virtual void stopObserving() = 0;
};

} // namespace signet
