/*
 * Form view for the rescue-code step. It builds its controls, styles them and observes the
 * kUpdated notification, which queues refresh on the main thread. refresh reads the shared view
 * model and switches between two states: showing the grouped code, or hiding it and showing the
 * entry field to type it back. Each edit of the entry compares it with the grouped code, writes
 * rescueCodeIsBackedUp into the model and posts kUpdated. The view and its controller therefore
 * meet only through the model and that notification. viewModel is null until the owning controller
 * sets it right after construction.
 */
#include "screens/identity/NewRescueCodeView.h"

#include "screens/identity/NewRescueCodeViewModel.h"
#include "screens/identity/WipeText_p.h"
#include "shared/LocalizedTexts.h"
#include "uikit/Button.h"
#include "uikit/MainThread.h"
#include "uikit/ViewStyle.h"
#include "widgets/CopyableLabel.h"
#include "widgets/Theme.h"

#include <QLabel>
#include <QLineEdit>

namespace signet {

NewRescueCodeView::NewRescueCodeView(QWidget* parent)
    : ZyFormView(parent) {
    setupView();
}

NewRescueCodeView::~NewRescueCodeView() = default;

void NewRescueCodeView::setupView() {
    makeControls();
    applyStyles();
    // The observation is kept in updated_ for the life of the view. Every kUpdated post from
    // anywhere leads to a queued refresh.
    updated_ = NotificationCenter::defaultCenter().addObserver(
        NewRescueCodeViewModel::kUpdated, [this](const Notification&) { updateViewfromViewModel(); });
    // Queued rather than run now, so it runs after loadView has set viewModel. A direct refresh
    // here would return on the null model.
    updateViewfromViewModel();
    rescueCodeEntryTextfield_->setValidator(&validator_);
}

void NewRescueCodeView::makeControls() {
    auto* explain = new QLabel;
    explain->setObjectName(QStringLiteral("rescueCodeExplainLabel"));
    explain->setAlignment(Qt::AlignCenter);
    explain->setWordWrap(true);
    rescueCodeExplainLabel_ = explain;

    auto* code = new QLabel;
    code->setObjectName(QStringLiteral("rescueCodeTextLabel"));
    code->setAlignment(Qt::AlignCenter);
    // The platform's plain label, at the size a default label has elsewhere, so the code is legible.
    QFont font = code->font();
    // 17 pixels, set on the label's own font so the family stays the platform default.
    font.setPixelSize(17);
    code->setFont(font);
    // The code can be copied, and is marked as secret text for the copy.
    setIsCopyingEnabled(*code, true);
    setCopiesSecretText(*code, true);
    rescueCodeTextLabel_ = code;

    // The typed code is a secret too: the field overwrites it when it goes.
    auto* entry = new SecureTextField;
    entry->setObjectName(QStringLiteral("rescueCodeEntryTextfield"));
    entry->setAlignment(Qt::AlignCenter);
    // This only asks on-screen keyboards for digits. What may be typed is decided by the validator
    // set in setupView.
    entry->setInputMethodHints(Qt::ImhDigitsOnly);
    // Every change counts, a pasted code that the mask regrouped included.
    connect(entry, &QLineEdit::textChanged, this, &NewRescueCodeView::rescueCodeDidChange);
    rescueCodeEntryTextfield_ = entry;

    auto* validate = new Button;
    validate->setObjectName(QStringLiteral("validateRescueCodeButton"));
    validateRescueCodeButton_ = validate;

    auto* next = new Button;
    next->setObjectName(QStringLiteral("nextNavButton"));
    next->setTitle(QStringLiteral("Go Next"));
    nextNavButton_ = next;

    // Top to bottom in this order: explanation, code, entry, validate, next.
    layoutForm({explain, code, entry, validate, next});
}

void NewRescueCodeView::applyStyles() {
    setBackgroundColor(*this, themeBackgroundColor());
    applyStyle(*rescueCodeEntryTextfield_, textFieldStyle());
    applyStyle(*rescueCodeExplainLabel_, labelStyle());
    applyStyle(*validateRescueCodeButton_, buttonStyle());
    applyStyle(*nextNavButton_, buttonStyle());
}

void NewRescueCodeView::updateViewfromViewModel() {
    asyncOnMain(this, [this] { refresh(); });
}

void NewRescueCodeView::refresh() {
    if (!viewModel)
        return;
    const NewRescueCodeModel& model = viewModel->model;
    // True only on the change from hidden to shown, because it is read before setHidden below
    // changes the field.
    const bool entryAppears = rescueCodeEntryTextfield_->isHidden() && !model.rescueCodeNeedsValidation;
    rescueCodeEntryTextfield_->setHidden(model.rescueCodeNeedsValidation);
    // Asked for the code with the focus on the button that asked, the user types it at once.
    if (entryAppears && window()->focusWidget() == validateRescueCodeButton_)
        rescueCodeEntryTextfield_->setFocus(Qt::OtherFocusReason);
    // The code label is visible exactly when the entry field is hidden, so the two never show
    // together.
    rescueCodeTextLabel_->setHidden(!model.rescueCodeNeedsValidation);
    // Once the typed code matches, Go Next takes the validate button's place.
    nextNavButton_->setHidden(!model.rescueCodeIsBackedUp);
    validateRescueCodeButton_->setHidden(model.rescueCodeIsBackedUp);
    // Texts::Creed goes with the code on show, and the proof prompt goes with the entry field.
    rescueCodeExplainLabel_->setText(model.rescueCodeNeedsValidation ? Texts::Creed()
                                                                     : Texts::RescueCodeProof());
    rescueCodeTextLabel_->setText(RescueCode::formatted(model.rescueCode.string));
    // The title follows the flag, which the controller flips on every tap of this button.
    validateRescueCodeButton_->setTitle(model.rescueCodeNeedsValidation
                                            ? Texts::UserHasRecorededRescueCode()
                                            : Texts::UserHasNotRecorededRescueCode());
}

void NewRescueCodeView::rescueCodeDidChange() {
    if (!viewModel)
        return;
    QString shown = RescueCode::formatted(viewModel->model.rescueCode.string);
    // An exact string comparison against the grouped form. A code with the right digits but
    // grouped differently does not count as backed up.
    viewModel->model.rescueCodeIsBackedUp = rescueCodeEntryTextfield_->text() == shown;
    // Overwrites this temporary copy of the secret code once the comparison is done.
    wipeText(shown);
    // Posted rather than refreshed directly, so the view and any other observer see the new flag
    // through the same path.
    NotificationCenter::defaultCenter().post(NewRescueCodeViewModel::kUpdated);
}

} // namespace signet
