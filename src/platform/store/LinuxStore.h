#pragma once

#include "platform/store/Store.h"

#include <memory>

namespace signet {

// The store on Linux: there is no application store, so it offers no products and allows no
// payments. A payment added anyway fails with PaymentNotAllowed, and a restore fails the same way,
// so nobody waits for an answer and nothing counts as bought. Answers come from a global queue.
class LinuxStore final : public Store {
public:
    LinuxStore();
    ~LinuxStore() override;

    [[nodiscard]] std::shared_ptr<ProductsRequest>
    makeProductsRequest(QSet<QString> productIdentifiers) override;
    [[nodiscard]] PaymentQueue& defaultQueue() override;

private:
    class Queue;
    std::shared_ptr<Queue> queue_;
};

} // namespace signet
