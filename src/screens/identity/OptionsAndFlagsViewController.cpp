/*
 * Builds the options screen as a form of labelled rows, fills it from an OptionsAndFlagsModel and
 * keeps that model in step with each edit. Steppers, number fields and switches write into the
 * model and set its modified flag. The three password fields and the strength meter feed
 * saveAllowed, which decides whether Save is enabled. Saving hands copies of the passwords and
 * settings to a background queue, where Admin::changePassword builds the changed identity and
 * storeChanged writes it. The outcome comes back on the main thread to saveFinished, which reloads
 * the model and clears the password fields; loadView must run before viewDidLoad, which creates
 * the model and connects the signals.
 */
#include "screens/identity/OptionsAndFlagsViewController.h"

#include "keeping/Admin.h"
#include "keeping/Client.h"
#include "platform/runtime/Dispatch.h"
#include "screens/identity/Stepper.h"
#include "shared/LocalizedTexts.h"
#include "uikit/MainThread.h"
#include "uikit/NavigationController.h"
#include "uikit/ViewStyle.h"
#include "widgets/SecureTextField.h"
#include "widgets/Switch.h"
#include "widgets/Theme.h"
#include "widgets/Toast.h"
#include "widgets/ZyFormView.h"
#include "widgets/ZySQRLBaseUIButton.h"
#include "widgets/ZySQRLBaseUILabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <sodium.h>

namespace signet {

namespace {

// The bar's range is 0 to 1000, so a progress of 0.6 becomes the value 600.
constexpr int meterSteps = 1000;
// Progress a new password needs before Save is allowed: score 3 gives 0.2 × 4 = 0.8 and passes,
// score 2 gives 0.6 and does not.
constexpr double strongEnough = 0.8;
// Shared upper bound of the steppers and of typed numbers, so both controls accept the same range,
// 0 to 255.
constexpr int fieldMaximum = 255;

// Zeroes the characters only when this string alone holds its buffer; on a shared buffer data()
// would first make a private copy and zero only that. Either way the string ends up empty.
void wipe(QString& text) {
    if (text.isDetached() && !text.isEmpty())
        sodium_memzero(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text = QString();
}

// The progress the meter shows for the password; absent when it cannot be rated.
std::optional<double> ratedProgress(const QString& password) {
    // Rates afresh instead of reading meterProgress_, so the caller judges the text it actually
    // holds.
    const auto result = PasswordStrength::evaluate(password);
    if (!result)
        return std::nullopt;
    return OptionsAndFlagsViewController::meterProgress(result->score);
}

// Puts the changed identity where the old one was; should the keychain refuse it, the list is
// put back as it was, so what is stored never disagrees with what the user was told.
bool storeChanged(const S4Identity& previous, const S4Identity& changed) {
    return Client::shared().modifyInsecureStorage([&](InsecureStorage& storage) {
        // Snapshot of the list taken before replace, so a refused replace can restore it; the
        // result of the restore is ignored and false is returned either way.
        const std::vector<S4Identity> before = storage.identities();
        if (storage.replace(previous, changed))
            return true;
        (void)storage.setIdentities(before);
        return false;
    });
}

// Object names let each control be found by the property it is stored in.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Defaults to a plain QLineEdit; passwordField reuses it for SecureTextField so both kinds get the
// same style.
template <typename Field = QLineEdit> Field* textField(const char* name) {
    auto* field = named(new Field, name);
    applyStyle(*field, textFieldStyle());
    return field;
}

SecureTextField* passwordField(const char* name) {
    auto* field = textField<SecureTextField>(name);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

// Only the first widget stretches: in label, field, stepper the label takes the spare width while
// the field and stepper keep their own size.
QWidget* row(std::initializer_list<QWidget*> widgets) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget, widget == *widgets.begin() ? 1 : 0);
    return line;
}

// Buttons side by side share their row evenly, so neither is squeezed to its title.
QWidget* buttonRow(std::initializer_list<QWidget*> buttons) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget* button : buttons)
        layout->addWidget(button, 1);
    return line;
}

// A label right above the field it names, so the form stays short enough for a small window.
QWidget* labelled(QWidget* label, std::initializer_list<QWidget*> below) {
    auto* group = new QWidget;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(label);
    for (QWidget* widget : below)
        layout->addWidget(widget);
    return group;
}

} // namespace

OptionsAndFlagsViewController::OptionsAndFlagsViewController() = default;
OptionsAndFlagsViewController::~OptionsAndFlagsViewController() = default;

// Maps score 0 to 4 onto 0.2 to 1.0, so even the weakest rated password shows a fifth of the bar;
// only an empty field shows 0.
double OptionsAndFlagsViewController::meterProgress(PasswordStrength::Score score) {
    return 0.2 * (static_cast<int>(score) + 1);
}

// Scores 0 and 1 are red, 2 orange, 3 yellow, 4 green; the return after the switch gives red to
// any value outside the enum.
const QColor& OptionsAndFlagsViewController::meterTint(PasswordStrength::Score score) {
    switch (score) {
    case PasswordStrength::Score::TooGuessable:
    case PasswordStrength::Score::VeryGuessable:
        return themeRedColor();
    case PasswordStrength::Score::SomewhatGuessable:
        return themeOrangeColor();
    case PasswordStrength::Score::SafelyUnguessable:
        return themeYellowColor();
    case PasswordStrength::Score::VeryUngessable:
        return themeGreenColor();
    }
    return themeRedColor();
}

bool OptionsAndFlagsViewController::saveAllowed(double strengthProgress, const QString& newPassword,
                                                const QString& repeatPassword, const QString& currentPassword,
                                                bool modified) {
    // With no current password nothing can be saved, whatever else was changed.
    if (currentPassword.isEmpty())
        return false;
    if (!newPassword.isEmpty())
        return strengthProgress >= strongEnough - 1e-9 && newPassword == repeatPassword;
    // Reached only when no new password is typed: then Save depends on whether an option changed.
    return modified;
}

void OptionsAndFlagsViewController::loadView() {
    // Widgets are made without parents; the layouts built by row, labelled and buttonRow reparent
    // them into the form.
    auto* form = new ZyFormView;
    setBackgroundColor(*form, themePrimaryColor());
    auto label = [](const char* name) {
        auto* l = named(new ZySQRLBaseUILabel, name);
        l->setWordWrap(true);
        return l;
    };
    auto stepper = [](const char* name) {
        return named(new Stepper, name);
    };
    auto toggle = [](const char* name) {
        return named(new Switch, name);
    };

    hintLengthLabel_ = label("hintLengthLabel");
    hintLenghtTextfield_ = textField("hintLenghtTextfield");
    hintlengthStepper_ = stepper("hintlengthStepper");
    verifyTimeLabel_ = label("verifyTimeLabel");
    verifyTimeTextfield_ = textField("verifyTimeTextfield");
    verifyTimeStepper_ = stepper("verifyTimeStepper");
    sqrlOnlyLabel_ = label("sqrlOnlyLabel");
    sqrlOnlySwitch_ = toggle("sqrlOnlySwitch");
    hardLockLabel_ = label("hardLockLabel");
    hardLockSwitch_ = toggle("hardLockSwitch");
    mitmWarnLabel_ = label("mitmWarnLabel");
    mitmWarnSwitch_ = toggle("mitmWarnSwitch");
    noCPSWarnLabel_ = label("noCPSWarnLabel");
    noCPSWarnSwitch_ = toggle("noCPSWarnSwitch");
    oldPasswordLabel_ = label("oldPasswordLabel");
    oldPasswordTextField_ = passwordField("oldPasswordTextField");
    newPasswordLabel_ = label("newPasswordLabel");
    newPasswordTextField_ = passwordField("newPasswordTextField");
    passwordStrengthMeter_ = named(new QProgressBar, "passwordStrengthMeter");
    passwordStrengthMeter_->setRange(0, meterSteps);
    passwordStrengthMeter_->setTextVisible(false);
    passwordStrengthMeter_->setFixedHeight(6);
    repeatNewPasswordLabel_ = label("repeatNewPasswordLabel");
    repeatNewPasswordTextField_ = passwordField("repeatNewPasswordTextField");
    cancelButton_ = named(new ZySQRLBaseUIButton, "cancelButton");
    saveButton_ = named(new ZySQRLBaseUIButton, "saveButton");
    // The two number fields get a fixed width, so in their rows the stretching label takes the
    // rest.
    for (QLineEdit* field : {hintLenghtTextfield_.data(), verifyTimeTextfield_.data()})
        field->setFixedWidth(64);

    // Rows appear top to bottom in this order: the two numeric settings, the four switches, the
    // three password groups, then the buttons.
    form->layoutForm({
        row({hintLengthLabel_, hintLenghtTextfield_, hintlengthStepper_}),
        row({verifyTimeLabel_, verifyTimeTextfield_, verifyTimeStepper_}),
        row({sqrlOnlyLabel_, sqrlOnlySwitch_}),
        row({hardLockLabel_, hardLockSwitch_}),
        row({mitmWarnLabel_, mitmWarnSwitch_}),
        row({noCPSWarnLabel_, noCPSWarnSwitch_}),
        labelled(oldPasswordLabel_, {oldPasswordTextField_}),
        labelled(newPasswordLabel_, {newPasswordTextField_, passwordStrengthMeter_}),
        labelled(repeatNewPasswordLabel_, {repeatNewPasswordTextField_}),
        buttonRow({cancelButton_, saveButton_}),
    });
    setView(form);
}

void OptionsAndFlagsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The model's constructor loads the default identity, so the controls below start from the
    // stored settings.
    model_.emplace();
    hintLengthLabel_->setText(model_->hintLengthLabel);
    verifyTimeLabel_->setText(model_->verifyTimeLabel);
    sqrlOnlyLabel_->setText(model_->sqrlOnlyLabel);
    hardLockLabel_->setText(model_->hardLockLabel);
    mitmWarnLabel_->setText(model_->mitmWarnLabel);
    noCPSWarnLabel_->setText(model_->noCPSWarnLabel);
    // Runs after the label texts are set, since each switch takes its accessible name from its
    // label's text.
    for (auto [label, toggle] : {std::pair{sqrlOnlyLabel_.data(), sqrlOnlySwitch_.data()},
                                 {hardLockLabel_.data(), hardLockSwitch_.data()},
                                 {mitmWarnLabel_.data(), mitmWarnSwitch_.data()},
                                 {noCPSWarnLabel_.data(), noCPSWarnSwitch_.data()}})
        toggle->setAccessibleName(label->text());
    oldPasswordLabel_->setText(model_->currentPasswordLabel);
    newPasswordLabel_->setText(model_->newPasswordLabel);
    repeatNewPasswordLabel_->setText(model_->repeatNewPasswordLabel);
    cancelButton_->setTitle(model_->cancelButtonText);
    saveButton_->setTitle(model_->saveButtonText);
    // Starts the meter empty and applies the Save rule once, which disables Save while the current
    // password is empty.
    setMeter(0, themeRedColor());
    updateSaveButton();
    // The steppers wrap, so stepping above 255 gives 0, and step repeatedly while held.
    for (Stepper* stepper : {hintlengthStepper_.data(), verifyTimeStepper_.data()}) {
        stepper->setWraps(true);
        stepper->setAutorepeat(true);
        stepper->setMinimumValue(0);
        stepper->setMaximumValue(fieldMaximum);
    }
    // Signals are connected only after this first render, so filling the controls from the model
    // runs no change handler.
    render();

    connect(hintlengthStepper_, &Stepper::valueChanged, this,
            &OptionsAndFlagsViewController::hintStepperChanged);
    connect(verifyTimeStepper_, &Stepper::valueChanged, this,
            &OptionsAndFlagsViewController::verifyTimeStepperChanged);
    connect(hintLenghtTextfield_, &QLineEdit::textEdited, this,
            &OptionsAndFlagsViewController::hintLengthChanged);
    connect(verifyTimeTextfield_, &QLineEdit::textEdited, this,
            &OptionsAndFlagsViewController::verifyTimeChanged);
    for (Switch* toggle :
         {sqrlOnlySwitch_.data(), hardLockSwitch_.data(), mitmWarnSwitch_.data(), noCPSWarnSwitch_.data()})
        connect(toggle, &QAbstractButton::clicked, this, &OptionsAndFlagsViewController::switchChanged);
    // Connected before passwordEditingAction below, so the meter's progress is updated before the
    // Save rule reads it.
    connect(newPasswordTextField_, &QLineEdit::textEdited, this,
            &OptionsAndFlagsViewController::updatePasswordStrengthMeter);
    for (QLineEdit* field :
         {oldPasswordTextField_.data(), newPasswordTextField_.data(), repeatNewPasswordTextField_.data()})
        connect(field, &QLineEdit::textEdited, this, &OptionsAndFlagsViewController::passwordEditingAction);
    connect(saveButton_, &QAbstractButton::clicked, this,
            &OptionsAndFlagsViewController::saveOptionsButtonTap);
    // Return in any of the fields saves, when Save could.
    for (QLineEdit* field :
         std::initializer_list<QLineEdit*>{hintLenghtTextfield_, verifyTimeTextfield_, oldPasswordTextField_,
                                           newPasswordTextField_, repeatNewPasswordTextField_})
        connect(field, &QLineEdit::returnPressed, this, [this] {
            // Return goes through the same rule as the button, and does nothing while a save is
            // running because Save is then disabled.
            if (saveButton_->isEnabled())
                saveOptionsButtonTap();
        });
    // Leaving the form unsaved takes the user back to where the administration screen was opened.
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] {
        // Without a navigation controller Cancel does nothing; unsaved edits are simply dropped
        // with the screen.
        if (NavigationController* navigation = navigationController())
            (void)navigation->popViewController(true);
    });
}

// Writes every model value into its controls; the password fields, the meter and modified are left
// untouched.
void OptionsAndFlagsViewController::render() {
    hintLenghtTextfield_->setText(QString::number(model_->hintLength));
    verifyTimeTextfield_->setText(QString::number(model_->passwordVerify));
    sqrlOnlySwitch_->setChecked(model_->sqrlonly);
    hardLockSwitch_->setChecked(model_->hardlock);
    mitmWarnSwitch_->setChecked(model_->mitmWarn);
    noCPSWarnSwitch_->setChecked(model_->nonCPSwarn);
    hintlengthStepper_->setValue(model_->hintLength);
    verifyTimeStepper_->setValue(model_->passwordVerify);
}

void OptionsAndFlagsViewController::hintStepperChanged() {
    // The stepper's value is taken into the model and mirrored into the field, keeping the two
    // controls equal.
    model_->hintLength = static_cast<int>(hintlengthStepper_->value());
    hintLenghtTextfield_->setText(QString::number(model_->hintLength));
    model_->modified = true;
}

void OptionsAndFlagsViewController::verifyTimeStepperChanged() {
    model_->passwordVerify = static_cast<int>(verifyTimeStepper_->value());
    verifyTimeTextfield_->setText(QString::number(model_->passwordVerify));
    model_->modified = true;
}

void OptionsAndFlagsViewController::hintLengthChanged() {
    fieldChanged(*hintLenghtTextfield_, model_->hintLength);
}

void OptionsAndFlagsViewController::verifyTimeChanged() {
    fieldChanged(*verifyTimeTextfield_, model_->passwordVerify);
}

// Shared by both number fields: a valid text updates the given model value, an invalid one is
// discarded.
void OptionsAndFlagsViewController::fieldChanged(QLineEdit& field, int& modelValue) {
    bool reads = false;
    const QString text = field.text();
    // toUInt alone would accept some texts with a sign or surrounding blanks, so digitsOnly is
    // checked as well.
    const uint value = text.toUInt(&reads, 10);
    // Only plain decimal digits count: no sign, blank or other notation.
    const bool digitsOnly = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    // Example: "12" stores 12 and marks the model modified; "300", "" or "-1" change nothing.
    if (reads && digitsOnly && value <= fieldMaximum) {
        modelValue = static_cast<int>(value);
        model_->modified = true;
    }
    // Rewrites the fields from the model, so a rejected text is replaced by the last accepted
    // value and the steppers follow an accepted one.
    render();
    updateSaveButton();
}

// Any click rereads all four switches, so every bit in options matches its switch after each call.
void OptionsAndFlagsViewController::switchChanged() {
    model_->setOption(OptionsAndFlagsModel::sqrlOnlyBit, sqrlOnlySwitch_->isChecked());
    model_->setOption(OptionsAndFlagsModel::hardLockBit, hardLockSwitch_->isChecked());
    model_->setOption(OptionsAndFlagsModel::mitmWarnBit, mitmWarnSwitch_->isChecked());
    model_->setOption(OptionsAndFlagsModel::nonCPSWarnBit, noCPSWarnSwitch_->isChecked());
    model_->modified = true;
}

void OptionsAndFlagsViewController::updatePasswordStrengthMeter() {
    const QString password = newPasswordTextField_->text();
    if (password.isEmpty()) {
        // An emptied field rates nothing, so the meter no longer shows the last rating.
        setMeter(0, themeRedColor());
        updateSaveButton();
        return;
    }
    // Evaluated on the main thread, so the one kept estimator is reused for each keystroke.
    const auto result = PasswordStrength::evaluate(password);
    // An unrated password leaves the meter and Save as they were.
    if (!result)
        return;
    // Example: score 2 gives progress 0.6 and orange.
    setMeter(meterProgress(result->score), meterTint(result->score));
    updateSaveButton();
}

void OptionsAndFlagsViewController::setMeter(double progress, const QColor& tint) {
    // Stored at once, so the Save rule reads the new progress before the bar's animation has run.
    meterProgress_ = progress;
    passwordStrengthMeter_->setStyleSheet(
        QStringLiteral(
            "QProgressBar { border: none; background: %1; } QProgressBar::chunk { background: %2; }")
            .arg(themeDisabledColor().name(), tint.name()));
    // The bar moves later on the main queue, animating over 250 ms from its current value; the
    // animation is owned by the meter and deletes itself when done.
    asyncOnMain(this, [this, progress] {
        auto* animation = new QPropertyAnimation(passwordStrengthMeter_, "value", passwordStrengthMeter_);
        animation->setDuration(250);
        animation->setEndValue(static_cast<int>(progress * meterSteps));
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void OptionsAndFlagsViewController::passwordEditingAction() {
    updateSaveButton();
}

void OptionsAndFlagsViewController::updateSaveButton() {
    // While a save runs, Save stays disabled whatever is typed; saveFinished enables it again.
    if (saving_)
        return;
    saveButton_->setEnabled(saveAllowed(meterProgress_, newPasswordTextField_->text(),
                                        repeatNewPasswordTextField_->text(), oldPasswordTextField_->text(),
                                        model_->modified));
}

void OptionsAndFlagsViewController::saveOptionsButtonTap() {
    if (saving_)
        return;
    QString current = oldPasswordTextField_->text();
    QString next = newPasswordTextField_->text();
    // The rule is checked again here, on a fresh rating: a weak or unrepeated password is never set.
    const double strength = next.isEmpty() ? 0 : ratedProgress(next).value_or(0);
    if (!saveAllowed(strength, next, repeatNewPasswordTextField_->text(), current, model_->modified)) {
        Toast::show(Texts::OptionsSaveFailed(), this);
        return;
    }
    std::optional<Admin::Options> settings;
    // Settings go along only when an option was changed; otherwise none is passed to
    // changePassword.
    if (model_->modified)
        settings = Admin::Options{model_->passwordVerify, model_->hintLength, model_->options.rawValue()};

    // Set before the work is queued, so a second tap or Return is ignored until saveFinished.
    saving_ = true;
    saveButton_->setEnabled(false);
    // The reference lets the result reach this screen on the main thread after the background
    // work.
    const ScreenReference screen = reference();
    DispatchQueue::global(QualityOfService::UserInitiated)
        .async([screen, current, next, settings, clock = clock_]() mutable {
            std::optional<S4Identity> stored;
            // The default identity is read on the worker, at the time of the change.
            const std::optional<S4Identity> identity = Client::shared().insecureStorage().defaultIdentity();
            if (identity) {
                try {
                    // A ChangePasswordError or a failed store both leave stored empty, which
                    // saveFinished reports as a failure.
                    S4Identity changed = Admin::changePassword(*identity, current, next, settings, clock);
                    if (storeChanged(*identity, changed))
                        stored = std::move(changed);
                } catch (const Admin::ChangePasswordError&) {
                }
            }
            // The copies are wiped once the change is done, before the result is posted back.
            wipe(current);
            wipe(next);
            // hadIdentity tells saveFinished apart a missing identity, which shows nothing, from a
            // failed change.
            screen.asyncOnMain([stored, hadIdentity = identity.has_value()](ViewController& controller) {
                static_cast<OptionsAndFlagsViewController&>(controller).saveFinished(hadIdentity, stored);
            });
        });
}

void OptionsAndFlagsViewController::saveFinished(bool hadIdentity, const std::optional<S4Identity>& stored) {
    saving_ = false;
    // Save comes back enabled; the next edit applies the Save rule again.
    saveButton_->setEnabled(true);
    // Without an identity there was nothing to save, and nothing to say.
    if (!hadIdentity)
        return;
    if (!stored) {
        Toast::show(Texts::OptionsSaveFailed(), this);
        return;
    }
    Toast::show(Texts::OptionsSaveComplete(), this);
    // The model is reloaded from the identity as stored, so the screen shows what was saved;
    // modified stays set.
    model_->load(stored);
    render();
    // What the password fields held is overwritten, not only let go.
    oldPasswordTextField_->erase();
    newPasswordTextField_->erase();
    repeatNewPasswordTextField_->erase();
    // Called only after the changed identity was stored.
    if (savedHandler_)
        savedHandler_(*stored);
}

} // namespace signet
