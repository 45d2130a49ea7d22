#pragma once

#include <memory>

namespace signet {

class AuthenticateModel;
class AuthenticateModelDelegateProtocol;

// What the shell needs of the sign-in screen: it builds a login's model with the screen as the
// model's delegate, hands the model over, and ends the login when another link replaces it.
class SignInScreen {
public:
    virtual ~SignInScreen() = default;

    [[nodiscard]] virtual std::shared_ptr<AuthenticateModel> model() const = 0;
    virtual void setModel(std::shared_ptr<AuthenticateModel> model) = 0;
    // The model holds its delegate weakly; the screen keeps the delegate alive while it lives.
    [[nodiscard]] virtual std::weak_ptr<AuthenticateModelDelegateProtocol> modelDelegate() = 0;
    // The login's loopback server could not start: the browser page cannot follow this login.
    virtual void showLoopbackServerUnavailable() = 0;

    // Ends the login at once: the loopback server stops (also while a request in flight or a
    // queued call still holds the model) and the screen lets the model go. True when a model was
    // held.
    bool endTransaction();
};

} // namespace signet
