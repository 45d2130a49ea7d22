#pragma once

#include "protocol/ASKParameter.h"
#include "protocol/Browser.h"

#include <exception>
#include <optional>
#include <QUrl>
#include <vector>

namespace signet {

// The sign-in screen's side of a login. The engine calls it on the main thread.
class AuthenticateModelDelegateProtocol {
public:
    virtual ~AuthenticateModelDelegateProtocol() = default;

    // The question first, then up to two answers.
    virtual void presentAsk(const std::vector<ASKParameter::ASKButton>& buttons) = 0;
    // An IP address mismatch.
    virtual void showError(const std::exception_ptr& error) = 0;
    // Every other error except a stale nut.
    virtual void showUnhandledError(const std::exception_ptr& error) = 0;
    virtual void showStaleNut() = 0;
    // Neither the identity nor a previous one is known to the site.
    virtual void showNotAssociated() = 0;
    // On completion: first with the address for the browser (when one waits), then always with
    // both absent.
    virtual void authenticationDidFinish(const std::optional<QUrl>& url,
                                         const std::optional<Browser>& browser) = 0;
    // After a browser's hand-off request was taken into the transaction.
    virtual void updateViewFromModel() = 0;
};

} // namespace signet
