#pragma once

#include "platform/store/StoreProduct.h"

#include <memory>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace signet {

class ProductsRequest;
class StoreError;

// What the store knows of the asked identifiers, in the store's order.
struct ProductsResponse {
    std::vector<StoreProduct> products;
    QStringList invalidProductIdentifiers;
};

// Told how a products request ended, on a thread the store chooses: a response or a failure, then
// (after a response) the finish.
class ProductsRequestDelegate {
public:
    virtual ~ProductsRequestDelegate() = default;

    virtual void didReceiveResponse(ProductsRequest& request, const ProductsResponse& response) = 0;
    virtual void didFail(ProductsRequest& request, const StoreError& error) = 0;
    virtual void didFinish(ProductsRequest& request) = 0;
};

// Asks the store for the products of a set of identifiers. The delegate is held weakly; a request
// keeps itself alive while it tells its delegate, who may let go of it then.
class ProductsRequest {
public:
    explicit ProductsRequest(QSet<QString> productIdentifiers)
        : productIdentifiers_(std::move(productIdentifiers)) {}
    virtual ~ProductsRequest() = default;

    [[nodiscard]] const QSet<QString>& productIdentifiers() const { return productIdentifiers_; }
    void setDelegate(std::weak_ptr<ProductsRequestDelegate> delegate) { delegate_ = std::move(delegate); }
    [[nodiscard]] std::shared_ptr<ProductsRequestDelegate> delegate() const { return delegate_.lock(); }

    virtual void start() = 0;

private:
    QSet<QString> productIdentifiers_;
    std::weak_ptr<ProductsRequestDelegate> delegate_;
};

} // namespace signet
