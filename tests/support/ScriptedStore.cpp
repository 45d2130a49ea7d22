/*
 * Provides store doubles that tests drive by hand. ScriptedStore records each products request it
 * makes and gives it the product answer set at that moment. ScriptedPaymentQueue records payments
 * and restore requests, queues delivered transactions, and moves them to finished_ when they are
 * finished. Each object's mutex guards its recorded state, while delegate and observer callbacks
 * run on the calling thread after the lock is released.
 */
#include "support/ScriptedStore.h"

#include <algorithm>
#include <atomic>

namespace signet::testing {

// The answer is fixed when the request is made; a later answerWith does not change it.
ScriptedProductsRequest::ScriptedProductsRequest(QSet<QString> productIdentifiers,
                                                 std::optional<std::vector<StoreProduct>> answer)
    : ProductsRequest(std::move(productIdentifiers))
    , answer_(std::move(answer)) {}

// Marks the request as started before answering, so a delegate reacting to the response already
// sees isStarted() as true.
void ScriptedProductsRequest::start() {
    started_ = true;
    if (answer_)
        respond(*answer_);
}

void ScriptedProductsRequest::respond(const std::vector<StoreProduct>& products) {
    // Holding self keeps the request alive while its delegate runs, even if the delegate drops its
    // own reference. shared_from_this requires that a shared_ptr owns the request, which
    // makeProductsRequest ensures. Without a delegate, nothing is reported.
    const auto self = shared_from_this();
    const auto delegate = this->delegate();
    if (!delegate)
        return;
    ProductsResponse response;
    response.products = products;
    // The response always comes before didFinish.
    delegate->didReceiveResponse(*this, response);
    delegate->didFinish(*this);
}

void ScriptedProductsRequest::fail(const StoreError& error) {
    const auto self = shared_from_this();
    if (const auto delegate = this->delegate())
        delegate->didFail(*this, error);
}

bool ScriptedPaymentQueue::canMakePayments() const {
    std::lock_guard lock(mutex_);
    return canMakePayments_;
}

void ScriptedPaymentQueue::setCanMakePayments(bool allowed) {
    std::lock_guard lock(mutex_);
    canMakePayments_ = allowed;
}

// Copies the answer under the lock but delivers after releasing it, because deliver locks the same
// non-recursive mutex again.
void ScriptedPaymentQueue::add(const Payment& payment) {
    std::optional<std::pair<PaymentTransactionState, std::optional<StoreError>>> answer;
    {
        std::lock_guard lock(mutex_);
        payments_.push_back(payment);
        answer = answerAtOnce_;
    }
    if (answer)
        deliver({transaction(payment, answer->first, answer->second)});
}

// Only counts the request; the test delivers restored transactions and ends the restore itself.
void ScriptedPaymentQueue::restoreCompletedTransactions() {
    std::lock_guard lock(mutex_);
    ++restoreRequests_;
}

// Matches by transaction identifier and moves the first match to finished_; an unknown transaction
// is ignored.
void ScriptedPaymentQueue::finishTransaction(const PaymentTransaction& transaction) {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(queued_.begin(), queued_.end(), [&](const PaymentTransaction& queued) {
        return queued.transactionIdentifier == transaction.transactionIdentifier;
    });
    if (it == queued_.end())
        return;
    finished_.push_back(*it);
    queued_.erase(it);
}

std::vector<PaymentTransaction> ScriptedPaymentQueue::transactions() const {
    std::lock_guard lock(mutex_);
    return queued_;
}

void ScriptedPaymentQueue::addTransactionObserver(
    const std::shared_ptr<PaymentTransactionObserver>& observer) {
    observers_.add(observer);
}

void ScriptedPaymentQueue::removeTransactionObserver(const PaymentTransactionObserver* observer) {
    observers_.remove(observer);
}

void ScriptedPaymentQueue::answerPaymentsAtOnce(PaymentTransactionState state,
                                                std::optional<StoreError> error) {
    std::lock_guard lock(mutex_);
    // Replaces any earlier scripted answer.
    answerAtOnce_.emplace(state, std::move(error));
}

std::vector<Payment> ScriptedPaymentQueue::payments() const {
    std::lock_guard lock(mutex_);
    return payments_;
}

int ScriptedPaymentQueue::restoreRequests() const {
    std::lock_guard lock(mutex_);
    return restoreRequests_;
}

std::vector<PaymentTransaction> ScriptedPaymentQueue::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

PaymentTransaction ScriptedPaymentQueue::transaction(const Payment& payment, PaymentTransactionState state,
                                                     std::optional<StoreError> error) {
    // The serial is shared by every queue in the process, so identifiers never repeat:
    // "transaction-1", then "transaction-2".
    static std::atomic<int> serial{0};
    return PaymentTransaction{QStringLiteral("transaction-%1").arg(++serial), payment, state,
                              std::move(error)};
}

// Transactions are queued before observers hear of them, so an observer that calls transactions()
// or finishTransaction from its callback finds them. The lock is released first because those
// calls take it.
void ScriptedPaymentQueue::deliver(const std::vector<PaymentTransaction>& transactions) {
    {
        std::lock_guard lock(mutex_);
        queued_.insert(queued_.end(), transactions.begin(), transactions.end());
    }
    for (const auto& observer : observers_.live())
        observer->updatedTransactions(*this, transactions);
}

void ScriptedPaymentQueue::finishRestore() {
    for (const auto& observer : observers_.live())
        observer->restoreCompletedTransactionsFinished(*this);
}

void ScriptedPaymentQueue::failRestore(const StoreError& error) {
    for (const auto& observer : observers_.live())
        observer->restoreCompletedTransactionsFailed(*this, error);
}

// Keeps every request so the test can later respond to it or fail it.
std::shared_ptr<ProductsRequest> ScriptedStore::makeProductsRequest(QSet<QString> productIdentifiers) {
    std::lock_guard lock(mutex_);
    auto request = std::make_shared<ScriptedProductsRequest>(std::move(productIdentifiers), answer_);
    requests_.push_back(request);
    return request;
}

void ScriptedStore::answerWith(std::vector<StoreProduct> products) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(products);
}

std::vector<std::shared_ptr<ScriptedProductsRequest>> ScriptedStore::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Builds the title and description from the price, so "$1.99" gives "Tip $1.99".
StoreProduct oneTimeProduct(const QString& identifier, const QString& price, const QString& priceLocale) {
    StoreProduct product;
    product.productIdentifier = identifier;
    product.localizedTitle = QStringLiteral("Tip ") + price;
    product.localizedDescription = QStringLiteral("A tip of ") + price;
    product.price = price;
    product.priceLocale = priceLocale;
    return product;
}

// Is a one-time product plus the "tips" subscription group and the given period.
StoreProduct subscriptionProduct(const QString& identifier, const QString& price, SubscriptionPeriod period,
                                 const QString& priceLocale) {
    StoreProduct product = oneTimeProduct(identifier, price, priceLocale);
    product.subscriptionGroupIdentifier = QStringLiteral("tips");
    product.subscriptionPeriod = period;
    return product;
}

} // namespace signet::testing
