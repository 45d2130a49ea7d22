#pragma once

#include "screens/tipjar/TipJarModel.h"

#include <memory>
#include <QString>
#include <vector>

namespace signet {

class InAppPurchase;

// Owns the tip jar's model and asks the store for its products once, when made. The answer is
// added on the main thread and announced there with "TipJarModel.updated"; a failure is printed.
class TipJarViewModel : public std::enable_shared_from_this<TipJarViewModel> {
    struct Passkey {};

public:
    inline static const QString kUpdated = QStringLiteral("TipJarModel.updated");

    [[nodiscard]] static std::shared_ptr<TipJarViewModel> make(const std::vector<StoreProduct>& products,
                                                               std::shared_ptr<InAppPurchase> store);
    TipJarViewModel(Passkey, const std::vector<StoreProduct>& products);

    TipJarModel model;

private:
    void fetchProducts(InAppPurchase& store);
};

} // namespace signet
