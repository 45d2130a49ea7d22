#pragma once

#include <QString>
#include <stdexcept>

namespace signet {

// Why the tip jar got no products or a purchase did not go through.
class InAppPurchaseError : public std::runtime_error {
public:
    enum class Code { noProductIDsFound, noProductsFound, paymentWasCancelled, productRequestFailed };

    explicit InAppPurchaseError(Code code);
    [[nodiscard]] Code code() const { return code_; }
    // The localized text for the user.
    [[nodiscard]] QString errorDescription() const;

    friend bool operator==(const InAppPurchaseError& a, const InAppPurchaseError& b) {
        return a.code_ == b.code_;
    }

private:
    Code code_;
};

} // namespace signet
