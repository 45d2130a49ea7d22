#pragma once

#include <memory>
#include <QSet>
#include <QString>

namespace signet {

class PaymentQueue;
class ProductsRequest;

// The application store: product look-ups and the payment queue.
class Store {
public:
    virtual ~Store() = default;

    [[nodiscard]] virtual std::shared_ptr<ProductsRequest>
    makeProductsRequest(QSet<QString> productIdentifiers) = 0;
    [[nodiscard]] virtual PaymentQueue& defaultQueue() = 0;
};

} // namespace signet
