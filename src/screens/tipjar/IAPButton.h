#pragma once

#include "platform/store/StoreProduct.h"
#include "uikit/Button.h"

namespace signet {

// A button that buys one product.
class IAPButton : public Button {
    Q_OBJECT
public:
    explicit IAPButton(StoreProduct product, QWidget* parent = nullptr);

    [[nodiscard]] const StoreProduct& product() const { return product_; }

private:
    StoreProduct product_;
};

} // namespace signet
