/*
 * Holds the identity-password screen's state and turns it into what the view shows. Each typed
 * password is kept as an optional text that is overwritten before it is dropped, so replacing or
 * clearing a slot, or destroying the model, leaves no readable copy. The rescue code is wiped on
 * destruction too. Storing a field's text posts kUpdated, which is how the view learns to call
 * derive().
 */
#include "screens/identity/SetIDPasswordViewModel.h"

#include "platform/runtime/NotificationCenter.h"
#include "screens/identity/PasswordStrength.h"
#include "screens/identity/WipeText_p.h"
#include "shared/LocalizedTexts.h"
#include "widgets/Theme.h"

#include <QLineEdit>

namespace signet {

namespace {

// Overwrites the text in place before emptying the optional, so a present value is never dropped
// unwiped.
void wipe(std::optional<QString>& text) {
    if (text)
        wipeText(*text);
    text.reset();
}

bool isTopScore(const std::optional<PasswordStrength::Result>& strength) {
    return strength && strength->score == PasswordStrength::Score::VeryUngessable;
}

} // namespace

SetIDPasswordViewModel::~SetIDPasswordViewModel() {
    clearPasswords();
    wipeText(model.rescueCode.string);
}

QString SetIDPasswordViewModel::promptText() const {
    return Texts::SetPasswordInstructions();
}

QString SetIDPasswordViewModel::usernamePlaceholder() const {
    return Texts::FriendlyHandle();
}

QString SetIDPasswordViewModel::buttonTitle() const {
    return Texts::SetPassword();
}

SetIDPasswordViewModel::Derived SetIDPasswordViewModel::derive() const {
    // One rating serves both the rule and the meter. With no first password there is no rating,
    // and the meter stays at zero in red.
    const std::optional<PasswordStrength::Result> strength =
        model.password1 ? PasswordStrength::evaluate(*model.password1) : std::nullopt;
    Derived derived;
    derived.canSetPassword =
        model.password1 && model.password2 && *model.password1 == *model.password2 && isTopScore(strength);
    derived.setPasswordButtonAlpha = derived.canSetPassword ? 1.0 : 0.3;
    derived.meterTint = themeRedColor();
    if (!strength)
        return derived;
    // Each score moves the meter one fifth further: the lowest two stay red, then come orange,
    // yellow, and green at full.
    switch (strength->score) {
    case PasswordStrength::Score::TooGuessable:
        derived.meterProgress = 0.2;
        break;
    case PasswordStrength::Score::VeryGuessable:
        derived.meterProgress = 0.4;
        break;
    case PasswordStrength::Score::SomewhatGuessable:
        derived.meterProgress = 0.6;
        derived.meterTint = themeOrangeColor();
        break;
    case PasswordStrength::Score::SafelyUnguessable:
        derived.meterProgress = 0.8;
        derived.meterTint = themeYellowColor();
        break;
    case PasswordStrength::Score::VeryUngessable:
        derived.meterProgress = 1.0;
        derived.meterTint = themeGreenColor();
        break;
    }
    return derived;
}

bool SetIDPasswordViewModel::passwordsAllowed(const QString& password1, const QString& password2) {
    // An empty first password is refused here explicitly; derive() relies instead on
    // storeFieldText never keeping an empty text.
    return !password1.isEmpty() && password1 == password2 &&
           isTopScore(PasswordStrength::evaluate(password1));
}

void SetIDPasswordViewModel::setPassword1Intent(const QLineEdit& sender) {
    storeFieldText(model.password1, sender);
}

void SetIDPasswordViewModel::setPassword2Intent(const QLineEdit& sender) {
    storeFieldText(model.password2, sender);
}

// An emptied field leaves its slot empty too, so an old password never outlives its text.
void SetIDPasswordViewModel::storeFieldText(std::optional<QString>& slot, const QLineEdit& field) {
    wipe(slot);
    if (!field.text().isEmpty())
        slot = field.text();
    NotificationCenter::defaultCenter().post(kUpdated);
}

void SetIDPasswordViewModel::clearPasswords() {
    wipe(model.password1);
    wipe(model.password2);
}

} // namespace signet
