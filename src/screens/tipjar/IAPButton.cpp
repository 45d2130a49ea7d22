/*
 * Stores the product by value, so product() can return it for the button's whole life.
 */
#include "screens/tipjar/IAPButton.h"

namespace signet {

IAPButton::IAPButton(StoreProduct product, QWidget* parent)
    : Button(parent)
    , product_(std::move(product)) {}

} // namespace signet
