/*
 * Shows the identity's textual form in a read-only, centred, monospaced text view whose font is
 * fitted to its space, with a button below that copies the text to the clipboard. viewDidLoad
 * builds both into the base stack view inside a margined layout, then showText fills the view from
 * idText. Each later layout pass shrinks the font to the stack's height less the button's, so the
 * text and the button share the column.
 */
#include "screens/identity/BackupIdentityAsText.h"

#include "platform/runtime/Bundle.h"
#include "widgets/TextFitting.h"
#include "widgets/Theme.h"
#include "widgets/ZySQRLBaseUIButton.h"
#include "widgets/ZyTextView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextDocument>
#include <QVBoxLayout>

namespace signet {

namespace {

// The same margin on all four sides of the stack view, in pixels.
constexpr int kEdgeMargin = 20;

} // namespace

BackupIdentityAsText::BackupIdentityAsText() = default;

void BackupIdentityAsText::viewDidLoad() {
    ZySQRLBaseViewController::viewDidLoad();
    // Returns at once here because idTextView is not made yet; the call after the layout is the
    // one that fills the view.
    showText();
    idTextView = new ZyTextView;
    idTextView->setObjectName(QStringLiteral("idTextView"));
    idTextView->setTextAlignment(Qt::AlignCenter);
    idTextView->setScrollEnabled(false);
    idTextView->setTextColor(themeTextColor());
    idTextView->setEditable(false);
    idTextView->setBackgroundColor(themePrimaryColor());
    idTextView->setTextFont(themeMonospacedFont());
    // The font is fitted to the view's bounds, so the text gets all of them: a margin or frame
    // would make a fitted line wrap and split a line of the identity in two.
    idTextView->setFrameShape(QFrame::NoFrame);
    idTextView->document()->setDocumentMargin(0);
    stackView()->addArrangedSubview(idTextView);

    button = new ZySQRLBaseUIButton;
    button->setObjectName(QStringLiteral("copyTextButton"));
    button->setTitle(Bundle::main().localizedString(QStringLiteral("Copy Text")));
    button->setBackgroundColor(themeControlColor());
    button->setTitleFont(themeFont());
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(button, &QAbstractButton::clicked, this, &BackupIdentityAsText::copytoPasteboard);
    stackView()->addArrangedSubview(button);

    auto* layout = new QVBoxLayout(view());
    // Keeps the fitted text off the window's edges.
    layout->setContentsMargins(kEdgeMargin, kEdgeMargin, kEdgeMargin, kEdgeMargin);
    layout->addWidget(stackView());
    showText();
}

void BackupIdentityAsText::viewDidLayoutSubviews() {
    ZySQRLBaseViewController::viewDidLayoutSubviews();
    // Layout can run before viewDidLoad has made the views or after they are gone, and then there
    // is nothing to fit.
    if (!idTextView || !button || !stackView())
        return;
    // The text gets the stack's width and its height less the button's; for example, a 400-high
    // stack with a 44-high button leaves 356 for the text.
    shrinkFontToFit(*idTextView, QSizeF(stackView()->width(), stackView()->height() - button->height()));
}

void BackupIdentityAsText::showText() {
    if (!idTextView)
        return;
    idTextView->setText(idText.value_or(QString()));
    fitFontToBounds(*idTextView);
}

void BackupIdentityAsText::copytoPasteboard() {
    // An empty view would otherwise replace whatever the clipboard held with nothing.
    if (!idTextView || idTextView->text().isEmpty())
        return;
    QGuiApplication::clipboard()->setText(idTextView->text());
}

} // namespace signet
