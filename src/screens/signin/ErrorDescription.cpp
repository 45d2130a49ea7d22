/*
 * Turns a stored exception into the user's text by rethrowing it and catching the known error
 * types in order. A null pointer or an unrecognised thrown value gives an empty string.
 */
#include "screens/signin/ErrorDescription.h"

#include "protocol/AuthenticateModelError.h"
#include "protocol/SQRLHTTPError.h"
#include "protocol/SQRLResponse.h"

namespace signet {

QString localizedErrorDescription(const std::exception_ptr& error) {
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const AuthenticateModelError& e) {
        return e.errorDescription();
    } catch (const SQRLResponseError& e) {
        return e.localizedDescription();
    } catch (const SQRLHTTPError& e) {
        // An HTTP error with no description gives an empty string, not its message.
        return e.localizedDescription().value_or(QString());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return {};
}

} // namespace signet
