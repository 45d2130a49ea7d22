/*
 * Adapts the store to the tip jar. Each fetch, purchase or restore files its handler under the
 * mutex before the store is called: a fetch under the request's address, a purchase under its
 * payment's identifier, and a restore in a first-in, first-out queue. The delegate and observer
 * callbacks then take the handler out and call it. Taking removes the entry, so a second or late
 * callback gets an empty handler, which call() skips. Transaction updates reach handle() only
 * after startObserving, which needs the object to be owned by a shared_ptr.
 */
#include "screens/tipjar/InAppPurchase.h"

#include "platform/runtime/Bundle.h"
#include "platform/runtime/PropertyList.h"
#include "platform/runtime/Resolver.h"
#include "platform/store/LinuxStore.h"
#include "platform/store/Payment.h"
#include "platform/store/PaymentQueue.h"
#include "platform/store/Store.h"
#include "platform/store/StoreError.h"

#include <cmath>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTextStream>

namespace signet {

namespace {

// The output for print_ when the caller gives no Print.
void printToStandardOutput(const QString& line) {
    QTextStream(stdout) << line << Qt::endl;
}

// Runs the handler only when it holds a target; a take that found nothing returns an empty one.
template <typename Handler, typename Result> void call(const Handler& handler, Result&& result) {
    if (handler)
        handler(std::forward<Result>(result));
}

} // namespace

// Only this class can name Passkey, so every object comes from make_shared, and weak_from_this and
// shared_from_this work on it.
std::shared_ptr<InAppPurchase> InAppPurchase::make(std::shared_ptr<Store> store, const Bundle& resources,
                                                   Print print) {
    return std::make_shared<InAppPurchase>(Passkey{}, std::move(store), resources, std::move(print));
}

// A registered, non-null adaptor wins. Otherwise the function-local static is built once, on first
// use, and lives until exit.
std::shared_ptr<InAppPurchase> InAppPurchase::shared() {
    if (auto registered = Resolver::optionalGlobal<std::shared_ptr<InAppPurchase>>();
        registered && *registered)
        return *registered;
    static const std::shared_ptr<InAppPurchase> instance =
        make(std::make_shared<LinuxStore>(), Bundle::main());
    return instance;
}

// Keeps only a pointer to the bundle, hence make's lifetime rule. An empty print falls back to
// standard output.
InAppPurchase::InAppPurchase(Passkey, std::shared_ptr<Store> store, const Bundle& resources, Print print)
    : store_(std::move(store))
    , resources_(&resources)
    , print_(print ? std::move(print) : Print(printToStandardOutput)) {}

InAppPurchase::~InAppPurchase() = default;

std::optional<QStringList> InAppPurchase::productIdentifiers() const {
    const std::optional<QString> path =
        resources_->path(QStringLiteral("IAP_Identifiers"), QStringLiteral("plist"));
    // A missing resource is absent without anything being printed.
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        print_(file.errorString());
        return std::nullopt;
    }
    const std::optional<QVariant> list = readPropertyList(file.readAll());
    if (!list) {
        print_(QStringLiteral("IAP_Identifiers.plist is not a property list."));
        return std::nullopt;
    }
    // A top level that is not an array gives an empty list rather than absent, so fetchProducts
    // still asks the store, with no identifiers.
    if (list->typeId() != QMetaType::QVariantList)
        return QStringList();
    QStringList identifiers;
    for (const QVariant& entry : list->toList()) {
        // One entry that is not a text discards the whole list: ["a", 3] gives an empty list, not
        // ["a"].
        if (entry.typeId() != QMetaType::QString)
            return QStringList();
        identifiers.append(entry.toString());
    }
    return identifiers;
}

void InAppPurchase::fetchProducts(ProductsHandler handler) {
    const std::optional<QStringList> identifiers = productIdentifiers();
    if (!identifiers) {
        call(handler, ProductsResult(InAppPurchaseError(InAppPurchaseError::Code::noProductIDsFound)));
        return;
    }
    // Duplicates collapse: ["a", "a", "b"] asks for two products.
    const QSet<QString> unique(identifiers->begin(), identifiers->end());
    std::shared_ptr<ProductsRequest> request = store_->makeProductsRequest(unique);
    // Hands the request a weak reference to the adaptor as its delegate.
    request->setDelegate(weak_from_this());
    {
        // Filed before the start, so an answer given inside start() finds its handler.
        std::lock_guard lock(mutex_);
        // The entry also holds the request, keeping it alive until its handler is taken, and is
        // keyed by its address.
        fetches_[request.get()] = PendingFetch{request, std::move(handler)};
    }
    request->start();
}

bool InAppPurchase::canMakePayments() const {
    return store_->defaultQueue().canMakePayments();
}

// Parses with the C locale, so "0.99" reads the same whatever the user's locale. A price that is
// not a number, or is infinite, gives absent.
std::optional<QString> InAppPurchase::priceText(const StoreProduct& product) {
    bool ok = false;
    const double price = QLocale::c().toDouble(product.price, &ok);
    if (!ok || !std::isfinite(price))
        return std::nullopt;
    // Formatted in the product's price locale, so the currency follows the product, not the
    // device.
    return QLocale(product.priceLocale).toCurrencyString(price);
}

void InAppPurchase::purchase(const StoreProduct& product, BuyHandler handler) {
    // The handler is filed under this payment's identifier, which handle() looks up from the
    // transaction's payment.
    const Payment payment(product.productIdentifier);
    {
        // Filed before the payment is added: the store may answer inside add().
        std::lock_guard lock(mutex_);
        purchases_[payment.identifier()] = std::move(handler);
    }
    store_->defaultQueue().add(payment);
}

void InAppPurchase::restorePurchases(BuyHandler handler) {
    {
        std::lock_guard lock(mutex_);
        // Restore handlers queue in call order, and each finished or failed restore takes the
        // oldest.
        restores_.push_back(std::move(handler));
        // The count of restored transactions restarts at zero with each restore request.
        totalRestoredPurchases_ = 0;
    }
    store_->defaultQueue().restoreCompletedTransactions();
}

int InAppPurchase::totalRestoredPurchases() const {
    std::lock_guard lock(mutex_);
    return totalRestoredPurchases_;
}

void InAppPurchase::startObserving() {
    // shared_from_this needs the object to be owned by a shared_ptr already, as make ensures.
    store_->defaultQueue().addTransactionObserver(shared_from_this());
}

void InAppPurchase::stopObserving() {
    // Removes by raw pointer the observer that startObserving added.
    store_->defaultQueue().removeTransactionObserver(this);
}

// Rethrows to recover the type. The adaptor's own errors give their localized text, store errors
// theirs, other exceptions what(). A null pointer or any other thrown type gives an empty text.
QString InAppPurchase::describe(const std::exception_ptr& error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const InAppPurchaseError& e) {
        return e.errorDescription();
    } catch (const StoreError& e) {
        return e.localizedDescription();
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
    }
    return {};
}

void InAppPurchase::updatedTransactions(PaymentQueue& queue,
                                        const std::vector<PaymentTransaction>& transactions) {
    for (const PaymentTransaction& transaction : transactions)
        handle(queue, transaction);
}

// Purchased, Restored and Failed transactions are finished with the queue once handled. Purchasing
// and Deferred return before that and stay unfinished.
void InAppPurchase::handle(PaymentQueue& queue, const PaymentTransaction& transaction) {
    switch (transaction.state) {
    case PaymentTransactionState::Purchased:
        // A purchase delivered again from an earlier run belongs to no request of this one.
        call(takePurchaseHandler(transaction.payment.identifier()), BuyResult(true));
        break;
    // A restore only counts here; its handler answers in restoreCompletedTransactionsFinished.
    case PaymentTransactionState::Restored: {
        std::lock_guard lock(mutex_);
        ++totalRestoredPurchases_;
        break;
    }
    case PaymentTransactionState::Failed:
        handleFailed(transaction);
        break;
    case PaymentTransactionState::Purchasing:
    case PaymentTransactionState::Deferred:
        return;
    }
    queue.finishTransaction(transaction);
}

void InAppPurchase::handleFailed(const PaymentTransaction& transaction) {
    const BuyHandler handler = takePurchaseHandler(transaction.payment.identifier());
    if (!transaction.error) {
        // No caller may wait for ever, even on a failure that gives no reason.
        call(handler,
             BuyResult(std::make_exception_ptr(StoreError(
                 StoreError::Code::Unknown, QStringLiteral("The payment failed without a reason.")))));
        return;
    }
    const StoreError& error = *transaction.error;
    // Errors for which isStoreError() holds are printed, cancellations included. A cancellation is
    // then reported as the adaptor's own paymentWasCancelled.
    if (error.isStoreError())
        print_(QStringLiteral("IAP Error: ") + error.localizedDescription());
    if (error.isStoreError(StoreError::Code::PaymentCancelled))
        call(handler, BuyResult(std::make_exception_ptr(
                          InAppPurchaseError(InAppPurchaseError::Code::paymentWasCancelled))));
    else
        call(handler, BuyResult(std::make_exception_ptr(error)));
}

// Takes the oldest restore handler. False means the restore completed but no Restored transaction
// was counted.
void InAppPurchase::restoreCompletedTransactionsFinished(PaymentQueue&) {
    const BuyHandler handler = takeRestoreHandler();
    if (totalRestoredPurchases() == 0) {
        print_(QStringLiteral("IAP: No purchases to restore!"));
        call(handler, BuyResult(false));
        return;
    }
    call(handler, BuyResult(true));
}

void InAppPurchase::restoreCompletedTransactionsFailed(PaymentQueue&, const StoreError& error) {
    const BuyHandler handler = takeRestoreHandler();
    // Unlike a cancelled purchase, a cancelled restore is not printed.
    if (error.isStoreError(StoreError::Code::PaymentCancelled)) {
        call(handler, BuyResult(std::make_exception_ptr(
                          InAppPurchaseError(InAppPurchaseError::Code::paymentWasCancelled))));
        return;
    }
    if (error.isStoreError())
        print_(QStringLiteral("IAP Restore Error: ") + error.localizedDescription());
    call(handler, BuyResult(std::make_exception_ptr(error)));
}

void InAppPurchase::didReceiveResponse(ProductsRequest& request, const ProductsResponse& response) {
    const ProductsHandler handler = takeFetchHandler(request);
    // An empty product list is reported as noProductsFound, not as an empty success.
    if (response.products.empty())
        call(handler, ProductsResult(InAppPurchaseError(InAppPurchaseError::Code::noProductsFound)));
    else
        call(handler, ProductsResult(response.products));
}

// The store's error is dropped; the handler sees only productRequestFailed.
void InAppPurchase::didFail(ProductsRequest& request, const StoreError&) {
    call(takeFetchHandler(request),
         ProductsResult(InAppPurchaseError(InAppPurchaseError::Code::productRequestFailed)));
}

void InAppPurchase::didFinish(ProductsRequest& request) {
    // Normally answered already; a request that ends without an answer still gets one.
    call(takeFetchHandler(request),
         ProductsResult(InAppPurchaseError(InAppPurchaseError::Code::productRequestFailed)));
}

// Empty when no handler was filed for the payment.
InAppPurchase::BuyHandler InAppPurchase::takePurchaseHandler(std::uint64_t payment) {
    std::lock_guard lock(mutex_);
    const auto it = purchases_.find(payment);
    if (it == purchases_.end())
        return {};
    BuyHandler handler = std::move(it->second);
    purchases_.erase(it);
    return handler;
}

InAppPurchase::BuyHandler InAppPurchase::takeRestoreHandler() {
    std::lock_guard lock(mutex_);
    if (restores_.empty())
        return {};
    BuyHandler handler = std::move(restores_.front());
    restores_.pop_front();
    return handler;
}

InAppPurchase::ProductsHandler InAppPurchase::takeFetchHandler(const ProductsRequest& request) {
    std::lock_guard lock(mutex_);
    const auto it = fetches_.find(&request);
    if (it == fetches_.end())
        return {};
    // Moves the handler out before erasing, because erasing drops the map's hold on the request.
    ProductsHandler handler = std::move(it->second.handler);
    // The request itself may be what is calling: it goes when the caller lets go of it.
    fetches_.erase(it);
    return handler;
}

} // namespace signet
