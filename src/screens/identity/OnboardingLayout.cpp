/*
 * Helpers shared by the onboarding pages: the text-view look, placement of the stack view at the
 * bottom, and a centred image label.
 */
#include "screens/identity/OnboardingLayout_p.h"

#include "uikit/StackView.h"
#include "widgets/Theme.h"
#include "widgets/ZyTextView.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace signet {

void restyleOnboardingTextView(ZyTextView& textView) {
    textView.setTextAlignment(Qt::AlignCenter);
    textView.setScrollEnabled(false);
    textView.setTextColor(themeTextColor());
    textView.setEditable(false);
    textView.setBackgroundColor(themeControlColor());
    textView.setTextFont(themeFont());
}

void pinStackViewToBottom(QWidget& view, StackView& stackView, int bottomInset) {
    // Returns when the view already has any layout, including one set by other code, so a second
    // call changes nothing.
    if (view.layout())
        return;
    auto* layout = new QVBoxLayout(&view);
    // 20 on both sides, none on top, and the caller's inset at the bottom.
    layout->setContentsMargins(20, 0, 20, bottomInset);
    // The stretch takes all the space above, pushing the stack view down to the bottom.
    layout->addStretch(1);
    layout->addWidget(&stackView);
}

QLabel* makeCentredImageView(const QImage& image) {
    auto* imageView = new QLabel;
    imageView->setObjectName(QStringLiteral("imageView"));
    imageView->setAlignment(Qt::AlignCenter);
    // A null image leaves the label empty.
    if (!image.isNull())
        imageView->setPixmap(QPixmap::fromImage(image));
    return imageView;
}

} // namespace signet
