/*
 * Turns store products into display entries. The price comes from InAppPurchase::priceText, the
 * subscription flag from the presence of a group identifier, and the period from PeriodFormatter
 * after the store's unit is mapped to a calendar unit.
 */
#include "screens/tipjar/TipJarModel.h"

#include "screens/tipjar/InAppPurchase.h"

#include <QDebug>
#include <QTextStream>

namespace signet {

TipJarModel::Product TipJarModel::Product::from(const StoreProduct& product) {
    Product entry;
    entry.identifier = product.productIdentifier;
    entry.appStoreProduct = product;
    entry.title = product.localizedTitle;
    entry.description = product.localizedDescription;
    entry.price = InAppPurchase::priceText(product).value_or(QString());
    // A product counts as a subscription whenever it has a group identifier, with or without a
    // period.
    entry.susbcription = product.subscriptionGroupIdentifier.has_value();
    // Without a period, or when the formatter gives absent (for example, a count of zero), the
    // period text stays empty.
    if (const auto& period = product.subscriptionPeriod)
        entry.subscriptionPeriod =
            PeriodFormatter::format(calendarUnit(period->unit), period->numberOfUnits).value_or(QString());
    return entry;
}

void TipJarModel::add(const std::vector<StoreProduct>& storeProducts) {
    if (storeProducts.empty()) {
        QTextStream(stdout) << "No products" << Qt::endl;
        return;
    }
    for (const StoreProduct& product : storeProducts)
        products.push_back(Product::from(product));
}

CalendarUnit TipJarModel::calendarUnit(SubscriptionPeriodUnit unit) {
    switch (unit) {
    case SubscriptionPeriodUnit::Day:
        return CalendarUnit::Day;
    case SubscriptionPeriodUnit::Week:
        // A store week maps to WeekOfMonth, which PeriodFormatter writes as a week.
        return CalendarUnit::WeekOfMonth;
    case SubscriptionPeriodUnit::Month:
        return CalendarUnit::Month;
    case SubscriptionPeriodUnit::Year:
        return CalendarUnit::Year;
    }
    qDebug().noquote() << "Unknown period unit";
    return CalendarUnit::Day;
}

} // namespace signet
