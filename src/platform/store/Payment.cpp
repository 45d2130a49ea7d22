/*
 * Numbers each payment made here from an atomic counter, so payments made on concurrent threads
 * still get different identifiers.
 */
#include "platform/store/Payment.h"

#include <atomic>

namespace signet {

namespace {

std::uint64_t nextIdentifier() {
    static std::atomic<std::uint64_t> counter{0};
    // Pre-increment, so the first identifier is 1.
    return ++counter;
}

} // namespace

Payment::Payment(QString productIdentifier)
    : Payment(std::move(productIdentifier), nextIdentifier()) {}

Payment::Payment(QString productIdentifier, std::uint64_t identifier)
    : productIdentifier_(std::move(productIdentifier))
    , identifier_(identifier) {}

} // namespace signet
