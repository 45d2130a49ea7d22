/*
 * Picks font sizes for text by measuring it with measuredTextSize at successively smaller sizes
 * until it fits a rectangle or size, then sets that font on a TextView.
 */
#include "widgets/TextFitting.h"

#include "uikit/TextView.h"
#include "uikit/ViewStyle.h"

#include <QFontMetricsF>

namespace signet {

namespace {
// The measuring box is far larger than any text, so the bounding rect gives the text's natural
// size.
constexpr qreal kUnlimited = 1.0e7;
constexpr qreal kShrinkStart = 100.0;
constexpr qreal kShrinkStep = 0.5;
} // namespace

QSizeF measuredTextSize(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    return metrics.boundingRect(QRectF(0, 0, kUnlimited, kUnlimited), Qt::AlignLeft | Qt::AlignTop, text)
        .size();
}

qreal bestFittingFontSize(const QString& text, const QRectF& rect, const QFont& font,
                          const std::optional<TextAttributes>& attributes) {
    static_cast<void>(attributes);
    // A 200 x 40 rect, for example, tries 40, 39, 38 and so on, and returns the first size whose
    // measured box fits inside 200 x 40, edges included.
    const qreal start = qMin(rect.width(), rect.height());
    const QRectF bounds(0, 0, rect.width(), rect.height());
    // A size of 0 would stand for the platform's default size, not for an invisible text.
    for (qreal candidate = start; candidate > 0; candidate -= 1) {
        const QSizeF measured = measuredTextSize(text, fontWithSize(font, candidate));
        if (bounds.contains(QRectF(QPointF(0, 0), measured)))
            return candidate;
    }
    return start > 0 ? start : minimumFittingFontSize;
}

void fitFontToBounds(TextView& view) {
    const QString text = view.text();
    if (text.isEmpty())
        return;
    const TextAttributes attributes{view.textAlignment()};
    // The view's own rect starts at 0,0, so only its size matters.
    const qreal size = bestFittingFontSize(text, QRectF(view.rect()), view.font(), attributes);
    view.setTextFont(fontWithSize(view.font(), size));
}

void shrinkFontToFit(TextView& view, const QSizeF& size) {
    const QString text = view.text();
    if (text.isEmpty())
        return;
    // There are up to 199 candidates, from 100 down to 1 in halves; because the comparison is
    // strict, text exactly as wide as size does not fit.
    for (qreal candidate = kShrinkStart; candidate >= minimumFittingFontSize; candidate -= kShrinkStep) {
        const QFont font = fontWithSize(view.font(), candidate);
        const QSizeF measured = measuredTextSize(text, font);
        if (measured.width() < size.width() && measured.height() < size.height()) {
            view.setTextFont(font);
            return;
        }
    }
    // Nothing fits (a target of no size, say): stop at the floor rather than count down forever.
    view.setTextFont(fontWithSize(view.font(), minimumFittingFontSize));
}

} // namespace signet
