/*
 * Builds the notice shown when payments are not allowed. Both constructors run the same build
 * step, which lays out one centred, wrapping label with the localized text over the theme
 * background.
 */
#include "screens/tipjar/IAPDisabledView.h"

#include "screens/tipjar/TipJarTexts_p.h"
#include "uikit/ViewStyle.h"
#include "widgets/Theme.h"

#include <QLabel>

namespace signet {

IAPDisabledView::IAPDisabledView(QWidget* parent)
    : ZyFormView(parent) {
    build();
}

IAPDisabledView::IAPDisabledView(const QRect& frame, QWidget* parent)
    : ZyFormView(frame, parent) {
    build();
}

void IAPDisabledView::build() {
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("disabledLabel"));
    // The translated notice is plain text, so it is never read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    applyStyle(*label, labelStyle());
    label->setText(
        tipJarText(QStringLiteral("In App Purchases are disabled on this device.  There are other ways "
                                  "to support ongoing development that you can find online")));
    layoutForm({label});
    setBackgroundColor(*this, themeBackgroundColor());
}

} // namespace signet
