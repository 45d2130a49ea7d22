/*
 * Builds the done screen's form: a word-wrapped confirmation label and two buttons, laid out in
 * that order, styled from the theme and then titled from the view model. The constructor runs
 * makeControls, applyStyles and updateViewfromViewModel in that order, because both the styles and
 * the texts need the controls to exist.
 */
#include "screens/identity/DidCreateNewIDView.h"

#include "screens/identity/DidCreateNewIDModel.h"
#include "uikit/MainThread.h"
#include "uikit/ViewStyle.h"
#include "widgets/Theme.h"

namespace signet {

DidCreateNewIDView::DidCreateNewIDView(QWidget* parent)
    : ZyFormView(parent) {
    makeControls();
    applyStyles();
    updateViewfromViewModel();
}

void DidCreateNewIDView::makeControls() {
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("newIDConfirmedLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    newIDConfirmedLabel_ = label;
    auto* testSite = new Button;
    testSite->setObjectName(QStringLiteral("sqlrTestSiteButton"));
    sqlrTestSiteButton_ = testSite;
    auto* done = new Button;
    done->setObjectName(QStringLiteral("doneButton"));
    doneButton_ = done;
    layoutForm({label, testSite, done});
}

void DidCreateNewIDView::applyStyles() {
    setBackgroundColor(*this, themeBackgroundColor());
    applyStyle(*newIDConfirmedLabel_, labelStyle());
    applyStyle(*sqlrTestSiteButton_, buttonStyle());
    applyStyle(*doneButton_, buttonStyle());
}

void DidCreateNewIDView::updateViewfromViewModel() {
    // Filling goes through asyncOnMain with this view as its context; a view model set after
    // construction is shown by calling this again.
    asyncOnMain(this, [this] { fill(); });
}

void DidCreateNewIDView::fill() {
    // With no view model set, the controls keep their empty texts.
    if (!viewModel)
        return;
    sqlrTestSiteButton_->setTitle(viewModel->sqlrTestSiteButtonTitle());
    doneButton_->setTitle(viewModel->doneButtonTitle());
    newIDConfirmedLabel_->setText(viewModel->newIDConfirmedLabelText());
}

} // namespace signet
