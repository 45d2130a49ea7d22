/*
 * Builds the tip jar's view model from a starting product list, then starts one store query. The
 * store's answer is carried to the main queue. There, a product list is added to the model and
 * kUpdated is posted, and an error has its description printed to standard output instead.
 */
#include "screens/tipjar/TipJarViewModel.h"

#include "platform/runtime/Dispatch.h"
#include "platform/runtime/NotificationCenter.h"
#include "screens/tipjar/InAppPurchase.h"

#include <QTextStream>

namespace signet {

std::shared_ptr<TipJarViewModel> TipJarViewModel::make(const std::vector<StoreProduct>& products,
                                                       std::shared_ptr<InAppPurchase> store) {
    // The query starts only after make_shared, because fetchProducts calls shared_from_this, which
    // works only once a shared_ptr owns the object; store must not be null, as it is dereferenced.
    auto viewModel = std::make_shared<TipJarViewModel>(Passkey{}, products);
    viewModel->fetchProducts(*store);
    return viewModel;
}

TipJarViewModel::TipJarViewModel(Passkey, const std::vector<StoreProduct>& products) {
    for (const StoreProduct& product : products)
        model.products.push_back(TipJarModel::Product::from(product));
}

void TipJarViewModel::fetchProducts(InAppPurchase& store) {
    // The handler holds the view model until the answer has been added.
    store.fetchProducts([self = shared_from_this()](const InAppPurchase::ProductsResult& result) {
        // The model is changed only on the main queue, whichever thread the store calls the
        // handler on.
        DispatchQueue::main().async([self, result] {
            if (const auto* products = std::get_if<std::vector<StoreProduct>>(&result)) {
                self->model.add(*products);
                NotificationCenter::defaultCenter().post(kUpdated);
                return;
            }
            // Any result that is not a product list is read as the error alternative; the model
            // stays as it was and nothing is posted.
            QTextStream(stdout) << std::get<InAppPurchaseError>(result).errorDescription() << Qt::endl;
        });
    });
}

} // namespace signet
