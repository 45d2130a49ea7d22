/*
 * Builds the identity-password form and keeps it in step with its view model. setUp must run
 * first: it creates the controls that styling, refresh and the field handlers dereference, then
 * subscribes to the model's update notification. Typing, caret moves and selection changes push a
 * field's text into the model, which posts that notification. The view answers by queuing one
 * refresh on the main thread, which rates the first password and sets the button and meter from
 * the result. The model is held weakly, so each path that uses it first checks that it still
 * exists.
 */
#include "screens/identity/SetIDPasswordView.h"

#include "platform/runtime/Bundle.h"
#include "screens/identity/SetIDPasswordViewModel.h"
#include "uikit/MainThread.h"
#include "uikit/ViewStyle.h"
#include "widgets/CentredTextField.h"
#include "widgets/Theme.h"

#include <cmath>
#include <QGraphicsOpacityEffect>

namespace signet {

namespace {

SecureTextField* makePasswordField(const QString& name) {
    auto* field = new SecureTextField;
    field->setObjectName(name);
    field->setAlignment(Qt::AlignCenter);
    field->setEchoMode(QLineEdit::Password);
    // These hints ask input methods not to predict or show what is typed.
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    return field;
}

// What a screen reader says of a field: the fields have no visible labels.
void nameForScreenReaders(QWidget& field, const QString& name) {
    field.setAccessibleName(Bundle::main().localizedString(name));
}

} // namespace

SetIDPasswordView::SetIDPasswordView(QWidget* parent)
    : ZyFormView(parent) {}

SetIDPasswordView::~SetIDPasswordView() = default;

void SetIDPasswordView::setUp() {
    // Controls come before styling and the first refresh, because both reach them through
    // unguarded pointers.
    makeControls();
    applyStyles();
    updated_ = NotificationCenter::defaultCenter().addObserver(
        SetIDPasswordViewModel::kUpdated, [this](const Notification&) { updateViewfromViewModel(); });
    updateViewfromViewModel();
}

void SetIDPasswordView::makeControls() {
    const std::shared_ptr<SetIDPasswordViewModel> model = viewModel.lock();
    // If the model is already gone, the prompt, placeholder and button title are left empty.
    auto* prompt = new QLabel(model ? model->promptText() : QString());
    prompt->setObjectName(QStringLiteral("passwordPromptLabel"));
    prompt->setAlignment(Qt::AlignCenter);
    prompt->setWordWrap(true);
    passwordPromptLabel_ = prompt;

    auto* username = new CentredTextField;
    username->setObjectName(QStringLiteral("usernamePromptTextField"));
    username->setPlaceholderText(model ? model->usernamePlaceholder() : QString());
    usernamePromptTextField_ = username;

    auto* meter = new QProgressBar;
    meter->setObjectName(QStringLiteral("passwordStrengthMeter"));
    meter->setRange(0, kMeterSteps);
    meter->setValue(0);
    meter->setTextVisible(false);
    meter->setFixedHeight(8);
    passwordStrengthMeter_ = meter;

    SecureTextField* first = makePasswordField(QStringLiteral("passwordPromptTextField1"));
    SecureTextField* second = makePasswordField(QStringLiteral("passwordPromptTextField2"));
    passwordPromptTextField1_ = first;
    passwordPromptTextField2_ = second;
    for (SecureTextField* field : {first, second}) {
        // Which slot gets the text is decided by comparing the sender with the stored first-field
        // pointer.
        connect(field, &QLineEdit::textEdited, this, [this, field] {
            if (auto model = viewModel.lock())
                field == passwordPromptTextField1_ ? model->setPassword1Intent(*field)
                                                   : model->setPassword2Intent(*field);
        });
        connect(field, &QLineEdit::cursorPositionChanged, this,
                [this, field] { textFieldDidChangeSelection(*field); });
        connect(field, &QLineEdit::selectionChanged, this,
                [this, field] { textFieldDidChangeSelection(*field); });
    }

    auto* button = new Button;
    button->setObjectName(QStringLiteral("setPasswordButton"));
    button->setTitle(model ? model->buttonTitle() : QString());
    // Installed here because refresh casts the button's graphics effect to this type without
    // checking.
    button->setGraphicsEffect(new QGraphicsOpacityEffect(button));
    setPasswordButton_ = button;

    nameForScreenReaders(*username, QStringLiteral("Handle (optional)"));
    nameForScreenReaders(*first, QStringLiteral("Password"));
    nameForScreenReaders(*second, QStringLiteral("Password again"));
    layoutForm({prompt, username, meter, first, second, button});
}

void SetIDPasswordView::applyStyles() {
    setBackgroundColor(*this, themeBackgroundColor());
    for (QLineEdit* field : std::initializer_list<QLineEdit*>{
             usernamePromptTextField_, passwordPromptTextField1_, passwordPromptTextField2_})
        applyStyle(*field, textFieldStyle());
    applyStyle(*passwordPromptLabel_, labelStyle());
    applyStyle(*setPasswordButton_, buttonStyle());
}

// Rating a password is the costly part of a refresh, so changes that come together share one.
void SetIDPasswordView::updateViewfromViewModel() {
    // exchange returns the old flag. True means a refresh is already queued and will read the
    // newest model state, so this call adds nothing.
    if (refreshQueued_.exchange(true))
        return;
    asyncOnMain(this, [this] {
        // Cleared before refreshing, so an update posted during the refresh queues another refresh
        // instead of being lost.
        refreshQueued_ = false;
        refresh();
    });
}

void SetIDPasswordView::refresh() {
    const std::shared_ptr<SetIDPasswordViewModel> model = viewModel.lock();
    if (!model)
        return;
    const SetIDPasswordViewModel::Derived derived = model->derive();
    setPasswordButton_->setEnabled(derived.canSetPassword);
    static_cast<QGraphicsOpacityEffect*>(setPasswordButton_->graphicsEffect())
        ->setOpacity(derived.setPasswordButtonAlpha);
    // A progress of 0.6 becomes 60 of the meter's 100 steps.
    passwordStrengthMeter_->setValue(static_cast<int>(std::lround(derived.meterProgress * kMeterSteps)));
    QPalette palette = passwordStrengthMeter_->palette();
    // The tint replaces the Highlight color in a copy of the meter's palette, which is then set
    // back on the meter.
    palette.setColor(QPalette::Highlight, derived.meterTint);
    passwordStrengthMeter_->setPalette(palette);
}

void SetIDPasswordView::textFieldDidChangeSelection(const QLineEdit& field) {
    const std::shared_ptr<SetIDPasswordViewModel> model = viewModel.lock();
    if (!model)
        return;
    // Any field other than the first writes the second password slot; storing also posts the
    // update notification.
    model->storeFieldText(
        &field == passwordPromptTextField1_ ? model->model.password1 : model->model.password2, field);
}

} // namespace signet
