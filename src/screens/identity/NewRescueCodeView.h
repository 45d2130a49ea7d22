#pragma once

#include "platform/runtime/NotificationCenter.h"
#include "screens/identity/RescueCodeInputValidator.h"
#include "uikit/Button.h"
#include "widgets/SecureTextField.h"
#include "widgets/ZyFormView.h"

#include <memory>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace signet {

class NewRescueCodeViewModel;

// The rescue-code form: explanation, the grouped code (copyable, as a secret) or the entry field
// to type it back, the validate button and the next button. It follows "RescueCodeModel.updated".
class NewRescueCodeView : public ZyFormView {
    Q_OBJECT
public:
    explicit NewRescueCodeView(QWidget* parent = nullptr);
    ~NewRescueCodeView() override;

    std::shared_ptr<NewRescueCodeViewModel> viewModel;

    [[nodiscard]] Button* validateRescueCodeButton() const { return validateRescueCodeButton_.data(); }
    [[nodiscard]] Button* nextNavButton() const { return nextNavButton_.data(); }
    [[nodiscard]] QLabel* rescueCodeTextLabel() const { return rescueCodeTextLabel_.data(); }
    [[nodiscard]] QLabel* rescueCodeExplainLabel() const { return rescueCodeExplainLabel_.data(); }
    [[nodiscard]] SecureTextField* rescueCodeEntryTextfield() const {
        return rescueCodeEntryTextfield_.data();
    }
    [[nodiscard]] const RescueCodeInputValidator& validator() const { return validator_; }

    // Queues a refresh from the view model on the main thread; callable from any thread.
    void updateViewfromViewModel();
    // The typed-code check, after every change of the entry field's text.
    void rescueCodeDidChange();

protected:
    virtual void setupView();
    virtual void makeControls();
    virtual void refresh();
    virtual void applyStyles();

private:
    RescueCodeInputValidator validator_;
    QPointer<Button> validateRescueCodeButton_;
    QPointer<Button> nextNavButton_;
    QPointer<QLabel> rescueCodeTextLabel_;
    QPointer<QLabel> rescueCodeExplainLabel_;
    QPointer<SecureTextField> rescueCodeEntryTextfield_;
    NotificationObservation updated_;
};

} // namespace signet
