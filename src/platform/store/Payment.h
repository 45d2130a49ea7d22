#pragma once

#include <cstdint>
#include <QString>

namespace signet {

// A request to buy one product. Every payment made gets an identifier of its own for the life of
// the process, so an outcome can be matched to the request that asked for it.
class Payment {
public:
    explicit Payment(QString productIdentifier);
    // A payment the store knows from elsewhere (an earlier run), with the identifier it reports.
    Payment(QString productIdentifier, std::uint64_t identifier);

    [[nodiscard]] const QString& productIdentifier() const { return productIdentifier_; }
    [[nodiscard]] std::uint64_t identifier() const { return identifier_; }
    [[nodiscard]] int quantity() const { return 1; }

    friend bool operator==(const Payment&, const Payment&) = default;

private:
    QString productIdentifier_;
    std::uint64_t identifier_;
};

} // namespace signet
