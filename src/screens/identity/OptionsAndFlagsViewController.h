#pragma once

#include "identity/EnScrypt.h"
#include "identity/S4Identity.h"
#include "screens/identity/OptionsAndFlagsModel.h"
#include "screens/identity/PasswordStrength.h"
#include "uikit/ViewController.h"

#include <functional>
#include <optional>
#include <QPointer>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace signet {

class SecureTextField;
class Stepper;
class Switch;
class ZySQRLBaseUIButton;
class ZySQRLBaseUILabel;

// Changes the default identity's hint length, verify time, four option bits and, optionally, its
// password, in one save confirmed by the current password. The change runs off the main thread;
// while it runs Save is disabled. Controls carry their property names as object names.
class OptionsAndFlagsViewController : public ViewController {
    Q_OBJECT
public:
    using SavedHandler = std::function<void(const S4Identity&)>;

    OptionsAndFlagsViewController();
    ~OptionsAndFlagsViewController() override;

    // Absent until the view has loaded.
    [[nodiscard]] const std::optional<OptionsAndFlagsModel>& model() const { return model_; }
    // The strength meter's progress as the Save rule reads it (the bar follows on the main queue).
    [[nodiscard]] double passwordStrengthProgress() const { return meterProgress_; }
    [[nodiscard]] bool isSaving() const { return saving_; }

    // The clock the key stretching of a change is timed by.
    void setKeyStretchingClock(EnScrypt::Clock clock) { clock_ = std::move(clock); }
    // Told, on the main thread, of every changed identity once it is stored.
    void setSavedHandler(SavedHandler handler) { savedHandler_ = std::move(handler); }

    [[nodiscard]] static double meterProgress(PasswordStrength::Score score);
    [[nodiscard]] static const QColor& meterTint(PasswordStrength::Score score);
    // A new password needs its repeat and a strong rating; without one, a modified option set will
    // do. Nothing is saved without the current password.
    [[nodiscard]] static bool saveAllowed(double strengthProgress, const QString& newPassword,
                                          const QString& repeatPassword, const QString& currentPassword,
                                          bool modified);

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void render();
    void hintStepperChanged();
    void verifyTimeStepperChanged();
    void hintLengthChanged();
    void verifyTimeChanged();
    void fieldChanged(QLineEdit& field, int& modelValue);
    void switchChanged();
    void updatePasswordStrengthMeter();
    void setMeter(double progress, const QColor& tint);
    void passwordEditingAction();
    void updateSaveButton();
    void saveOptionsButtonTap();
    void saveFinished(bool hadIdentity, const std::optional<S4Identity>& stored);

    QPointer<QLabel> hintLengthLabel_;
    QPointer<QLineEdit> hintLenghtTextfield_;
    QPointer<Stepper> hintlengthStepper_;
    QPointer<QLabel> verifyTimeLabel_;
    QPointer<QLineEdit> verifyTimeTextfield_;
    QPointer<Stepper> verifyTimeStepper_;
    QPointer<QLabel> sqrlOnlyLabel_;
    QPointer<Switch> sqrlOnlySwitch_;
    QPointer<QLabel> hardLockLabel_;
    QPointer<Switch> hardLockSwitch_;
    QPointer<QLabel> mitmWarnLabel_;
    QPointer<Switch> mitmWarnSwitch_;
    QPointer<QLabel> noCPSWarnLabel_;
    QPointer<Switch> noCPSWarnSwitch_;
    QPointer<ZySQRLBaseUILabel> oldPasswordLabel_;
    QPointer<SecureTextField> oldPasswordTextField_;
    QPointer<ZySQRLBaseUILabel> newPasswordLabel_;
    QPointer<ZySQRLBaseUILabel> repeatNewPasswordLabel_;
    QPointer<ZySQRLBaseUIButton> cancelButton_;
    QPointer<ZySQRLBaseUIButton> saveButton_;
    QPointer<QProgressBar> passwordStrengthMeter_;
    QPointer<SecureTextField> newPasswordTextField_;
    QPointer<SecureTextField> repeatNewPasswordTextField_;
    std::optional<OptionsAndFlagsModel> model_;

    double meterProgress_ = 0;
    bool saving_ = false;
    EnScrypt::Clock clock_;
    SavedHandler savedHandler_;
};

} // namespace signet
