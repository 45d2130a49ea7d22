/*
 * Maps each code to its English sentence, which is both the what() message and the string-table
 * key for the localized description.
 */
#include "screens/tipjar/InAppPurchaseError.h"

#include "screens/tipjar/TipJarTexts_p.h"

namespace signet {

namespace {

// tipJarText shows the key itself when it has no translation, so an untranslated error still reads
// as this English sentence.
QString descriptionKey(InAppPurchaseError::Code code) {
    switch (code) {
    case InAppPurchaseError::Code::noProductIDsFound:
        return QStringLiteral("No In-App Purchase product identifiers were found.");
    case InAppPurchaseError::Code::noProductsFound:
        return QStringLiteral("No In-App Purchases were found.");
    case InAppPurchaseError::Code::paymentWasCancelled:
        return QStringLiteral("In-App Purchase process was cancelled.");
    case InAppPurchaseError::Code::productRequestFailed:
        return QStringLiteral("Unable to fetch available In-App Purchase products at the moment.");
    }
    // Reached only for a value outside the enumeration, and gives an empty text.
    return {};
}

} // namespace

InAppPurchaseError::InAppPurchaseError(Code code)
    : std::runtime_error(descriptionKey(code).toStdString())
    , code_(code) {}

QString InAppPurchaseError::errorDescription() const {
    return tipJarText(descriptionKey(code_));
}

} // namespace signet
