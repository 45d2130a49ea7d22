#pragma once

#include "app/SignInScreen.h"
#include "protocol/AuthenticateModelDelegateProtocol.h"
#include "uikit/ViewController.h"

#include <memory>
#include <QPointer>

class QLabel;

namespace signet {

// The screen on which the user confirms one login. It owns the login's model; the model holds
// the screen only weakly, as its delegate.
class AuthenticateViewController : public ViewController,
                                   public AuthenticateModelDelegateProtocol,
                                   public SignInScreen {
    Q_OBJECT
public:
    AuthenticateViewController();
    ~AuthenticateViewController() override;

    [[nodiscard]] std::shared_ptr<AuthenticateModel> model() const override { return model_; }
    void setModel(std::shared_ptr<AuthenticateModel> model) override;
    [[nodiscard]] std::weak_ptr<AuthenticateModelDelegateProtocol> modelDelegate() override;
    void showLoopbackServerUnavailable() override;

    void presentAsk(const std::vector<ASKParameter::ASKButton>& buttons) override;
    void showError(const std::exception_ptr& error) override;
    void showUnhandledError(const std::exception_ptr& error) override;
    void showStaleNut() override;
    void showNotAssociated() override;
    void authenticationDidFinish(const std::optional<QUrl>& url,
                                 const std::optional<Browser>& browser) override;
    void updateViewFromModel() override;

    // The text the screen shows about the login's state, empty when none.
    [[nodiscard]] QString statusText() const;

protected:
    void viewDidLoad() override;

private:
    void setStatusText(const QString& text);

    std::shared_ptr<AuthenticateModel> model_;
    // The model's weak delegate points here; it expires with the screen. The engine calls its
    // delegate on the main thread only, where the screen is also deleted.
    std::shared_ptr<AuthenticateModelDelegateProtocol> selfAsDelegate_;
    QString statusText_;
    QPointer<QLabel> statusLabel_;
};

} // namespace signet
