#pragma once

#include "platform/store/StoreProduct.h"
#include "screens/tipjar/PeriodFormatter.h"

#include <QString>
#include <vector>

namespace signet {

// The tip jar's products, in the order they were added.
struct TipJarModel {
    struct Product {
        QString identifier;
        StoreProduct appStoreProduct;
        QString title;
        QString description;
        // The price in its currency; empty when it cannot be written.
        QString price;
        bool susbcription = false;
        // The billing period written out; empty without one.
        QString subscriptionPeriod;

        [[nodiscard]] static Product from(const StoreProduct& product);
    };

    // Appends one entry per store product; an empty list prints "No products" and adds nothing.
    void add(const std::vector<StoreProduct>& storeProducts);
    // The store's unit as a calendar unit; a unit this program does not know counts as a day.
    [[nodiscard]] static CalendarUnit calendarUnit(SubscriptionPeriodUnit unit);

    std::vector<Product> products;
};

} // namespace signet
