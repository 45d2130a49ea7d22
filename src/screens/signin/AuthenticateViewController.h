#pragma once

#include "platform/runtime/NotificationCenter.h"
#include "protocol/AuthenticateModelDelegateProtocol.h"
#include "screens/signin/SignInScreen.h"
#include "shared/TkProgress.h"
#include "uikit/ViewController.h"

#include <memory>
#include <QPointer>

class QLineEdit;

namespace signet {

class SecureTextField;
class StackView;
class Switch;
class ZyProgressView;
class ZySQRLBaseUIButton;
class ZySQRLBaseUILabel;

// The screen on which the user confirms one login: the site's domain, one credential (the
// password, or a presence check when a biometric record is kept), the spoofing and MITM switches,
// and a ring that follows the transaction. Nothing is sent to the site before an unlock. It owns
// the login's model; the model holds the screen only weakly, as its delegate, and calls it on the
// main thread.
//
// The four stacks: the credential stack (buttons and the password stack), the domain stack, the
// ring's stack and the status stack (hidden until an error, a notice or the completion). A
// completed login shows the domain, the full ring and the status with "Done", which leads back to
// the scanner.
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

    // The engine's callbacks: each queues its screen work to the main thread and returns.
    void presentAsk(const std::vector<ASKParameter::ASKButton>& buttons) override;
    void showError(const std::exception_ptr& error) override;
    void showUnhandledError(const std::exception_ptr& error) override;
    void showStaleNut() override;
    void showNotAssociated() override;
    void authenticationDidFinish(const std::optional<QUrl>& url,
                                 const std::optional<Browser>& browser) override;
    // From any thread; renders on the main thread.
    void updateViewFromModel() override;

    // The controls' actions.
    void startBiometricAuthentication();
    void startPasswordAuthentication();
    void dropBiometricCreds();
    void cancelAuthButtonAction();
    void exitToQRScannerButtonAction();
    void cpsToggleChanged();
    void mitmToggleChanged();
    void dismissKeyboard();
    // The ring's tap: the offered credential, the password once it is typed.
    void startOfferedCredential();

    // The text the status stack shows, empty when none.
    [[nodiscard]] QString statusText() const;
    // How far the screen's content is raised above its bottom for the keyboard.
    [[nodiscard]] int bottomLayoutConstant() const { return bottomLayoutConstant_; }
    [[nodiscard]] const TkProgress::Ptr& rootProgress() const { return rootProgress_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void buildScene();
    void applyTheme();
    void setStaticTexts();
    void resetProgressTexts();
    void render();
    void renderCredentials();
    void renderSwitches();
    void renderDomain();
    void renderCompletion();
    void showStatusView();
    void setStatusText(const QString& text);
    void passwordCheckFinished(bool unlocked);
    void returnToCredentials();
    void recordAnswer(const QString& rawValue);
    void resumeAfterAnswer();
    void leaveToScanner();
    void checkRescueCodeReminder();
    void presentRescueCodeReminder(int weight);
    void keyboardWillChange(const Notification& note);
    // The focus goes to the offered credential: the password field, or the presence check's button.
    void focusOfferedCredential();
    void holdKeysOnTheRing();
    // The engine waits for the user only in Idle (before the first request) and after a question.
    [[nodiscard]] bool awaitsUnlock() const;

    std::shared_ptr<AuthenticateModel> model_;
    TkProgress::Ptr rootProgress_;
    NotificationCenter& notificationCenter_;
    // The model's weak delegate points here; it expires with the screen. The engine calls its
    // delegate on the main thread only, where the screen is also deleted.
    std::shared_ptr<AuthenticateModelDelegateProtocol> selfAsDelegate_;
    NotificationObservation keyboardShowObservation_;
    NotificationObservation keyboardHideObservation_;
    NotificationObservation reachabilityObservation_;
    int bottomLayoutConstant_ = 0;
    // The next rendering puts the focus on the credential: as the screen appears, and when the
    // user is asked for the credential again.
    bool focusCredentialOnRender_ = false;
    QString statusText_;
    // The site answered that it knew none of the user's identities; the login went on.
    bool siteDidNotKnowIdentity_ = false;
    bool completionShown_ = false;

    QPointer<ZyProgressView> progressIndicator_;
    QPointer<ZySQRLBaseUIButton> passwordButton_;
    QPointer<ZySQRLBaseUIButton> touchIDButton_;
    QPointer<ZySQRLBaseUIButton> faceIDButton_;
    QPointer<ZySQRLBaseUIButton> dropBiometricsButton_;
    QPointer<QLineEdit> userNameEntryField_;
    QPointer<SecureTextField> passwordEntryField_;
    QList<QPointer<ZySQRLBaseUIButton>> credentialButtons_;
    QPointer<StackView> passwordAuthStackView_;
    QPointer<StackView> authButtonStackview_;
    QPointer<ZySQRLBaseUIButton> cancelButton_;
    QPointer<StackView> progressStackview_;
    QPointer<StackView> authDomainStackview_;
    QPointer<ZySQRLBaseUILabel> beforeAuthDomainLabel_;
    QPointer<ZySQRLBaseUILabel> authDomainLabel_;
    QPointer<ZySQRLBaseUILabel> afterAuthDomainLabel_;
    QPointer<StackView> statusMessageStackView_;
    QPointer<ZySQRLBaseUILabel> statusMessageLabel_;
    QPointer<ZySQRLBaseUIButton> statusMessageButton1_;
    QPointer<ZySQRLBaseUILabel> cpsLabel_;
    QPointer<Switch> cpsSwitch_;
    QPointer<ZySQRLBaseUILabel> mitmLabel_;
    QPointer<Switch> mitmSwitch_;
    QPointer<StackView> switchStackView_;
};

} // namespace signet
