/*
 * Implements a store that has nothing to sell: a products request reports every asked identifier
 * as invalid, and the payment queue answers each payment and restore with a PaymentNotAllowed
 * failure. Answers are posted to the global dispatch queue rather than given during the call; a
 * request keeps itself alive until it is told, while the payment queue is held only weakly.
 */
#include "platform/store/LinuxStore.h"

#include "platform/runtime/Dispatch.h"
#include "platform/store/PaymentObservers.h"
#include "platform/store/PaymentQueue.h"
#include "platform/store/ProductsRequest.h"

#include <functional>

namespace signet {

namespace {

QString unavailableText() {
    return QStringLiteral("In-app purchases are not available on this system.");
}

class EmptyProductsRequest final : public ProductsRequest,
                                   public std::enable_shared_from_this<EmptyProductsRequest> {
public:
    using ProductsRequest::ProductsRequest;

    void start() override {
        ProductsResponse response;
        for (const QString& identifier : productIdentifiers())
            response.invalidProductIdentifiers.append(identifier);
        // Holding self keeps the request alive until its delegate is told, even if the caller
        // dropped it; this needs the request to be owned by a shared_ptr, as makeProductsRequest
        // does.
        DispatchQueue::global().async([self = shared_from_this(), response] {
            // A delegate already gone hears nothing; otherwise the response comes before the
            // finish.
            if (const auto delegate = self->delegate()) {
                delegate->didReceiveResponse(*self, response);
                delegate->didFinish(*self);
            }
        });
    }
};

} // namespace

class LinuxStore::Queue final : public PaymentQueue, public std::enable_shared_from_this<Queue> {
public:
    [[nodiscard]] bool canMakePayments() const override { return false; }

    void add(const Payment& payment) override {
        // The transaction has no identifier and is never kept, so transactions() stays empty.
        PaymentTransaction failed{QString(), payment, PaymentTransactionState::Failed,
                                  StoreError(StoreError::Code::PaymentNotAllowed, unavailableText())};
        later([failed](Queue& queue, PaymentTransactionObserver& observer) {
            observer.updatedTransactions(queue, {failed});
        });
    }

    void restoreCompletedTransactions() override {
        later([](Queue& queue, PaymentTransactionObserver& observer) {
            observer.restoreCompletedTransactionsFailed(
                queue, StoreError(StoreError::Code::PaymentNotAllowed, unavailableText()));
        });
    }

    // Failed transactions are never kept, so there is nothing to finish.
    void finishTransaction(const PaymentTransaction&) override {}
    [[nodiscard]] std::vector<PaymentTransaction> transactions() const override { return {}; }

    void addTransactionObserver(const std::shared_ptr<PaymentTransactionObserver>& observer) override {
        observers_.add(observer);
    }
    void removeTransactionObserver(const PaymentTransactionObserver* observer) override {
        observers_.remove(observer);
    }

private:
    // Tells every observer from a global queue, unless the store went away meanwhile.
    void later(std::function<void(Queue&, PaymentTransactionObserver&)> tell) {
        DispatchQueue::global().async([weak = weak_from_this(), tell = std::move(tell)] {
            const auto queue = weak.lock();
            if (!queue)
                return;
            for (const auto& observer : queue->observers_.live())
                tell(*queue, *observer);
        });
    }

    PaymentObservers observers_;
};

// Owned by a shared_ptr so that later() can take weak_from_this.
LinuxStore::LinuxStore()
    : queue_(std::make_shared<Queue>()) {}

LinuxStore::~LinuxStore() = default;

std::shared_ptr<ProductsRequest> LinuxStore::makeProductsRequest(QSet<QString> productIdentifiers) {
    return std::make_shared<EmptyProductsRequest>(std::move(productIdentifiers));
}

PaymentQueue& LinuxStore::defaultQueue() {
    // Every call gives the same queue, so observers added through one call are told of payments
    // added through another.
    return *queue_;
}

} // namespace signet
