/*
 * Builds store errors: the text also becomes runtime_error's message, so what() returns it, and
 * the Code form supplies storeDomain and the code's number.
 */
#include "platform/store/StoreError.h"

namespace signet {

StoreError::StoreError(QString domain, int code, QString localizedDescription)
    : std::runtime_error(localizedDescription.toStdString())
    , domain_(std::move(domain))
    , code_(code)
    , description_(std::move(localizedDescription)) {}

StoreError::StoreError(Code code, QString localizedDescription)
    : StoreError(QLatin1String(storeDomain), int(code), std::move(localizedDescription)) {}

} // namespace signet
