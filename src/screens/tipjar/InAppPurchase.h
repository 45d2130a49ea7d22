#pragma once

#include "platform/store/PaymentTransactionObserver.h"
#include "platform/store/ProductsRequest.h"
#include "platform/store/StoreProduct.h"
#include "screens/tipjar/InAppPurchaseError.h"
#include "screens/tipjar/PaymentObserving.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <QStringList>
#include <variant>
#include <vector>

namespace signet {

class Bundle;
class Store;

// The one object between the tip-jar screens and the store: reads the product identifiers from
// the bundle resource "IAP_Identifiers.plist", asks the store for those products, starts purchases
// and restores and observes the payment queue. Each request's outcome goes to the handler given
// with that request, once, so a later request never takes over an earlier one's answer; handlers
// run on the thread the store calls from (or the caller's, when there are no identifiers).
// Nothing about a tip is stored.
class InAppPurchase final : public PaymentObserving,
                            public PaymentTransactionObserver,
                            public ProductsRequestDelegate,
                            public std::enable_shared_from_this<InAppPurchase> {
    struct Passkey {};

public:
    using ProductsResult = std::variant<std::vector<StoreProduct>, InAppPurchaseError>;
    using ProductsHandler = std::function<void(const ProductsResult&)>;
    // True for a purchase made or a restore that found purchases, false for a restore that found
    // none; an error (InAppPurchaseError, StoreError or another) otherwise.
    using BuyResult = std::variant<bool, std::exception_ptr>;
    using BuyHandler = std::function<void(const BuyResult&)>;
    // Where the adaptor's printed lines go; standard output by default.
    using Print = std::function<void(const QString&)>;

    // The bundle must outlive the adaptor.
    [[nodiscard]] static std::shared_ptr<InAppPurchase> make(std::shared_ptr<Store> store,
                                                             const Bundle& resources, Print print = {});
    // The process's adaptor, as the service container gives it; a program that registered none
    // gets one over the Linux store, made on first use and kept until exit.
    [[nodiscard]] static std::shared_ptr<InAppPurchase> shared();

    InAppPurchase(Passkey, std::shared_ptr<Store> store, const Bundle& resources, Print print);
    ~InAppPurchase() override;

    // The identifiers in file order; absent without the resource or when it cannot be read, empty
    // when its top level is not an array of texts.
    [[nodiscard]] std::optional<QStringList> productIdentifiers() const;
    void fetchProducts(ProductsHandler handler);
    [[nodiscard]] bool canMakePayments() const;
    // The price in the currency of the product's price locale; absent when it is no number.
    [[nodiscard]] static std::optional<QString> priceText(const StoreProduct& product);
    void purchase(const StoreProduct& product, BuyHandler handler);
    void restorePurchases(BuyHandler handler);
    [[nodiscard]] int totalRestoredPurchases() const;

    void startObserving() override;
    void stopObserving() override;

    // The text of an error a handler was given.
    [[nodiscard]] static QString describe(const std::exception_ptr& error);

    void updatedTransactions(PaymentQueue& queue,
                             const std::vector<PaymentTransaction>& transactions) override;
    void restoreCompletedTransactionsFinished(PaymentQueue& queue) override;
    void restoreCompletedTransactionsFailed(PaymentQueue& queue, const StoreError& error) override;
    void didReceiveResponse(ProductsRequest& request, const ProductsResponse& response) override;
    void didFail(ProductsRequest& request, const StoreError& error) override;
    void didFinish(ProductsRequest& request) override;

private:
    struct PendingFetch {
        std::shared_ptr<ProductsRequest> request;
        ProductsHandler handler;
    };

    void handle(PaymentQueue& queue, const PaymentTransaction& transaction);
    void handleFailed(const PaymentTransaction& transaction);
    [[nodiscard]] BuyHandler takePurchaseHandler(std::uint64_t payment);
    [[nodiscard]] BuyHandler takeRestoreHandler();
    [[nodiscard]] ProductsHandler takeFetchHandler(const ProductsRequest& request);

    std::shared_ptr<Store> store_;
    const Bundle* resources_;
    Print print_;
    mutable std::mutex mutex_;
    std::map<const ProductsRequest*, PendingFetch> fetches_;
    std::map<std::uint64_t, BuyHandler> purchases_;
    std::deque<BuyHandler> restores_;
    int totalRestoredPurchases_ = 0;
};

} // namespace signet
