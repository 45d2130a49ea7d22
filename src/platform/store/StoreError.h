#pragma once

#include <QString>
#include <stdexcept>

namespace signet {

// An error as the store reports it: a domain, a code within it and a text for the user. The store's
// own errors have the domain storeDomain and a StoreError::Code; a store may also pass on errors
// of other domains (the network's, the system's).
class StoreError : public std::runtime_error {
public:
    inline static constexpr char storeDomain[] = "signet.store";

    enum class Code : int {
        Unknown = 0,
        PaymentCancelled = 1,
        PaymentNotAllowed = 2,
        ProductNotAvailable = 3,
    };

    StoreError(QString domain, int code, QString localizedDescription);
    // An error of the store's own domain.
    StoreError(Code code, QString localizedDescription);

    [[nodiscard]] const QString& domain() const { return domain_; }
    [[nodiscard]] int code() const { return code_; }
    [[nodiscard]] const QString& localizedDescription() const { return description_; }
    [[nodiscard]] bool isStoreError() const { return domain_ == QLatin1String(storeDomain); }
    [[nodiscard]] bool isStoreError(Code code) const { return isStoreError() && code_ == int(code); }

    friend bool operator==(const StoreError& a, const StoreError& b) {
        return a.domain_ == b.domain_ && a.code_ == b.code_;
    }

private:
    QString domain_;
    int code_;
    QString description_;
};

} // namespace signet
