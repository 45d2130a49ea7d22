#pragma once

#include <QImage>

class QLabel;
class QWidget;

namespace signet {

class StackView;
class ZyTextView;

// The look the onboarding pages and the found-identity screen give their text views: centred,
// not scrolling, not editable, in the theme's text colour and font on the control colour.
void restyleOnboardingTextView(ZyTextView& textView);

// Places the stack view 20 points from the view's leading edge, centred across it, its bottom
// bottomInset points above the view's bottom. Placing it again changes nothing.
void pinStackViewToBottom(QWidget& view, StackView& stackView, int bottomInset);

// An image view showing the image at its own size, centred.
[[nodiscard]] QLabel* makeCentredImageView(const QImage& image);

} // namespace signet
