#pragma once

#include "platform/store/PaymentObservers.h"
#include "platform/store/PaymentQueue.h"
#include "platform/store/ProductsRequest.h"
#include "platform/store/Store.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace signet::testing {

// A products request that answers when the test says so, or at once on start when its store has
// products to give.
class ScriptedProductsRequest final : public ProductsRequest,
                                      public std::enable_shared_from_this<ScriptedProductsRequest> {
public:
    ScriptedProductsRequest(QSet<QString> productIdentifiers,
                            std::optional<std::vector<StoreProduct>> answer);

    void start() override;
    [[nodiscard]] bool isStarted() const { return started_; }
    // Tells the delegate, on the calling thread: the response and the finish, or the failure.
    void respond(const std::vector<StoreProduct>& products);
    void fail(const StoreError& error);

private:
    std::optional<std::vector<StoreProduct>> answer_;
    bool started_ = false;
};

// A payment queue driven by the test: it keeps what it was asked and tells its observers, on the
// calling thread, what the test delivers.
class ScriptedPaymentQueue final : public PaymentQueue {
public:
    [[nodiscard]] bool canMakePayments() const override;
    void setCanMakePayments(bool allowed);
    void add(const Payment& payment) override;
    void restoreCompletedTransactions() override;
    void finishTransaction(const PaymentTransaction& transaction) override;
    [[nodiscard]] std::vector<PaymentTransaction> transactions() const override;
    void addTransactionObserver(const std::shared_ptr<PaymentTransactionObserver>& observer) override;
    void removeTransactionObserver(const PaymentTransactionObserver* observer) override;

    // Every later payment is answered inside add(), before it returns, in this state.
    void answerPaymentsAtOnce(PaymentTransactionState state, std::optional<StoreError> error = std::nullopt);

    [[nodiscard]] std::vector<Payment> payments() const;
    [[nodiscard]] int restoreRequests() const;
    [[nodiscard]] std::vector<PaymentTransaction> finished() const;
    [[nodiscard]] std::size_t observerCount() const { return observers_.live().size(); }

    // The transaction of a payment in a state, with an error for a failure.
    [[nodiscard]] static PaymentTransaction transaction(const Payment& payment, PaymentTransactionState state,
                                                        std::optional<StoreError> error = std::nullopt);
    // Queues the transactions and tells the observers.
    void deliver(const std::vector<PaymentTransaction>& transactions);
    void finishRestore();
    void failRestore(const StoreError& error);

private:
    mutable std::mutex mutex_;
    bool canMakePayments_ = true;
    std::optional<std::pair<PaymentTransactionState, std::optional<StoreError>>> answerAtOnce_;
    std::vector<Payment> payments_;
    int restoreRequests_ = 0;
    std::vector<PaymentTransaction> queued_;
    std::vector<PaymentTransaction> finished_;
    PaymentObservers observers_;
};

class ScriptedStore final : public Store {
public:
    [[nodiscard]] std::shared_ptr<ProductsRequest>
    makeProductsRequest(QSet<QString> productIdentifiers) override;
    [[nodiscard]] PaymentQueue& defaultQueue() override { return queue_; }
    [[nodiscard]] ScriptedPaymentQueue& queue() { return queue_; }

    // Requests made from now on answer with these products as soon as they start.
    void answerWith(std::vector<StoreProduct> products);
    [[nodiscard]] std::vector<std::shared_ptr<ScriptedProductsRequest>> requests() const;

private:
    mutable std::mutex mutex_;
    std::optional<std::vector<StoreProduct>> answer_;
    std::vector<std::shared_ptr<ScriptedProductsRequest>> requests_;
    ScriptedPaymentQueue queue_;
};

// Products for tests and the gallery.
[[nodiscard]] StoreProduct oneTimeProduct(const QString& identifier, const QString& price,
                                          const QString& priceLocale = QStringLiteral("en_US"));
[[nodiscard]] StoreProduct subscriptionProduct(const QString& identifier, const QString& price,
                                               SubscriptionPeriod period,
                                               const QString& priceLocale = QStringLiteral("en_US"));

} // namespace signet::testing
