#include "screens/identity/SetIDPasswordView.h"

#include "platform/runtime/Bundle.h"
#include "screens/identity/SetIDPasswordViewModel.h"
#include "uikit/MainThread.h"
#include "uikit/ViewStyle.h"
#include "widgets/Theme.h"

#include <cmath>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace signet {

namespace {

SecureTextField* makePasswordField(const QString& name) {
    auto* field = new SecureTextField;
    field->setObjectName(name);
    field->setAlignment(Qt::AlignCenter);
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    return field;
}

// A field with its label just above it, so what the field is for stays in sight while typing: a
// centred field hides its placeholder while it has the focus.
QWidget* labelled(const QString& name, const QString& text, QLineEdit* field, std::vector<QLabel*>& labels) {
    auto* group = new QWidget;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new QLabel(Bundle::main().localizedString(text));
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setBuddy(field);
    layout->addWidget(label);
    layout->addWidget(field);
    labels.push_back(label);
    return group;
}

} // namespace

SetIDPasswordView::SetIDPasswordView(QWidget* parent)
    : ZyFormView(parent) {}

SetIDPasswordView::~SetIDPasswordView() = default;

void SetIDPasswordView::setUp() {
    makeControls();
    applyStyles();
    updated_ = NotificationCenter::defaultCenter().addObserver(
        SetIDPasswordViewModel::kUpdated, [this](const Notification&) { updateViewfromViewModel(); });
    updateViewfromViewModel();
}

void SetIDPasswordView::makeControls() {
    const std::shared_ptr<SetIDPasswordViewModel> model = viewModel.lock();
    auto* prompt = new QLabel(model ? model->promptText() : QString());
    prompt->setObjectName(QStringLiteral("passwordPromptLabel"));
    prompt->setAlignment(Qt::AlignCenter);
    prompt->setWordWrap(true);
    passwordPromptLabel_ = prompt;

    auto* username = new QLineEdit;
    username->setObjectName(QStringLiteral("usernamePromptTextField"));
    username->setAlignment(Qt::AlignCenter);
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
    button->setGraphicsEffect(new QGraphicsOpacityEffect(button));
    setPasswordButton_ = button;

    fieldLabels_.clear();
    QWidget* usernameGroup = labelled(QStringLiteral("usernameLabel"), QStringLiteral("Handle (optional)"),
                                      username, fieldLabels_);
    QWidget* firstGroup =
        labelled(QStringLiteral("password1Label"), QStringLiteral("Password"), first, fieldLabels_);
    QWidget* secondGroup =
        labelled(QStringLiteral("password2Label"), QStringLiteral("Password again"), second, fieldLabels_);
    layoutForm({prompt, usernameGroup, meter, firstGroup, secondGroup, button});
}

void SetIDPasswordView::applyStyles() {
    setBackgroundColor(*this, themeBackgroundColor());
    for (QLineEdit* field : std::initializer_list<QLineEdit*>{
             usernamePromptTextField_, passwordPromptTextField1_, passwordPromptTextField2_})
        applyStyle(*field, textFieldStyle());
    applyStyle(*passwordPromptLabel_, labelStyle());
    for (QLabel* label : fieldLabels_)
        applyStyle(*label, labelStyle());
    applyStyle(*setPasswordButton_, buttonStyle());
}

// Rating a password is the costly part of a refresh, so changes that come together share one.
void SetIDPasswordView::updateViewfromViewModel() {
    if (refreshQueued_.exchange(true))
        return;
    asyncOnMain(this, [this] {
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
    passwordStrengthMeter_->setValue(static_cast<int>(std::lround(derived.meterProgress * kMeterSteps)));
    QPalette palette = passwordStrengthMeter_->palette();
    palette.setColor(QPalette::Highlight, derived.meterTint);
    passwordStrengthMeter_->setPalette(palette);
}

void SetIDPasswordView::textFieldDidChangeSelection(const QLineEdit& field) {
    const std::shared_ptr<SetIDPasswordViewModel> model = viewModel.lock();
    if (!model)
        return;
    model->storeFieldText(
        &field == passwordPromptTextField1_ ? model->model.password1 : model->model.password2, field);
}

} // namespace signet
