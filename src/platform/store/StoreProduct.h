#pragma once

#include <optional>
#include <QString>

namespace signet {

// The unit of a subscription's billing period. A store may report units added after this list;
// callers treat a value outside it as unknown.
enum class SubscriptionPeriodUnit : int { Day = 0, Week = 1, Month = 2, Year = 3 };

struct SubscriptionPeriod {
    int numberOfUnits = 1;
    SubscriptionPeriodUnit unit = SubscriptionPeriodUnit::Day;

    friend bool operator==(const SubscriptionPeriod&, const SubscriptionPeriod&) = default;
};

// A product the store offers, as the store describes it in the user's language.
struct StoreProduct {
    QString productIdentifier;
    QString localizedTitle;
    QString localizedDescription;
    // A decimal number in C notation ("0.99"), kept as text so that no digit is lost.
    QString price;
    // The locale whose currency the price is in ("en_US", "de_DE").
    QString priceLocale;
    // Present for a product that renews: the group it belongs to and its billing period.
    std::optional<QString> subscriptionGroupIdentifier;
    std::optional<SubscriptionPeriod> subscriptionPeriod;

    friend bool operator==(const StoreProduct&, const StoreProduct&) = default;
};

} // namespace signet
