#pragma once

#include "platform/runtime/NotificationCenter.h"
#include "uikit/Button.h"
#include "widgets/SecureTextField.h"
#include "widgets/ZyFormView.h"

#include <atomic>
#include <memory>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>

namespace signet {

class SetIDPasswordViewModel;

// The identity-password form: prompt, a user-name field that is never read, the strength meter of
// the first password, the two password fields and the set-password button. It follows
// "SetIDPasswordModel.updated".
class SetIDPasswordView : public ZyFormView {
    Q_OBJECT
public:
    // The meter counts in these steps, so 1.0 is full.
    static constexpr int kMeterSteps = 100;

    explicit SetIDPasswordView(QWidget* parent = nullptr);
    ~SetIDPasswordView() override;

    std::weak_ptr<SetIDPasswordViewModel> viewModel;

    // Makes the controls, styles them, follows the model and schedules a refresh.
    void setUp();

    [[nodiscard]] Button* setPasswordButton() const { return setPasswordButton_.data(); }
    [[nodiscard]] QLabel* passwordPromptLabel() const { return passwordPromptLabel_.data(); }
    [[nodiscard]] SecureTextField* passwordPromptTextField1() const {
        return passwordPromptTextField1_.data();
    }
    [[nodiscard]] SecureTextField* passwordPromptTextField2() const {
        return passwordPromptTextField2_.data();
    }
    [[nodiscard]] QLineEdit* usernamePromptTextField() const { return usernamePromptTextField_.data(); }
    [[nodiscard]] QProgressBar* passwordStrengthMeter() const { return passwordStrengthMeter_.data(); }

    // Queues a refresh from the view model on the main thread; callable from any thread.
    void updateViewfromViewModel();
    // A password field's caret or selection moved: its text goes into that field's slot.
    void textFieldDidChangeSelection(const QLineEdit& field);

protected:
    virtual void applyStyles();
    virtual void refresh();
    virtual void makeControls();

private:
    QPointer<Button> setPasswordButton_;
    QPointer<QLabel> passwordPromptLabel_;
    QPointer<SecureTextField> passwordPromptTextField1_;
    QPointer<SecureTextField> passwordPromptTextField2_;
    QPointer<QLineEdit> usernamePromptTextField_;
    QPointer<QProgressBar> passwordStrengthMeter_;
    std::atomic<bool> refreshQueued_ = false;
    NotificationObservation updated_;
};

} // namespace signet
