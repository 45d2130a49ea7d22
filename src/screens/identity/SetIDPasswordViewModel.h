#pragma once

#include "screens/identity/SetIDPasswordModel.h"

#include <QColor>
#include <QString>

class QLineEdit;

namespace signet {

// The identity-password screen's model and what the view shows of it. The set-password rule:
// both passwords present and equal, and the first rated at the top strength score.
class SetIDPasswordViewModel {
public:
    inline static const QString kUpdated = QStringLiteral("SetIDPasswordModel.updated");

    // Everything a refresh shows, from one strength rating of the first password.
    struct Derived {
        bool canSetPassword = false;
        double setPasswordButtonAlpha = 0.3;
        double meterProgress = 0;
        QColor meterTint;
    };

    explicit SetIDPasswordViewModel(SetIDPasswordModel model)
        : model(std::move(model)) {}
    ~SetIDPasswordViewModel();

    [[nodiscard]] QString promptText() const;
    [[nodiscard]] QString usernamePlaceholder() const;
    [[nodiscard]] QString buttonTitle() const;

    [[nodiscard]] Derived derive() const;
    [[nodiscard]] bool canSetPassword() const { return derive().canSetPassword; }
    [[nodiscard]] double setPasswordButtonAlpha() const { return derive().setPasswordButtonAlpha; }
    // The rule on two given texts, as the set-password action checks it.
    [[nodiscard]] static bool passwordsAllowed(const QString& password1, const QString& password2);

    // Editing changed in the first or second password field.
    void setPassword1Intent(const QLineEdit& sender);
    void setPassword2Intent(const QLineEdit& sender);
    // Wipes both typed passwords.
    void clearPasswords();
    // The field's text into the slot; an empty field empties it.
    void storeFieldText(std::optional<QString>& slot, const QLineEdit& field);

    SetIDPasswordModel model;
};

} // namespace signet
