#pragma once

#include <optional>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace signet {

class TextView;

// The attributes a fitted text is measured with; alignment does not change the measured size.
struct TextAttributes {
    std::optional<Qt::Alignment> alignment;
};

// The smallest size the fitting operations go down to.
inline constexpr qreal minimumFittingFontSize = 1.0;

// The largest size, counting down in whole points from the smaller side of rect, at which the
// text, measured without wrapping (only its own line breaks start lines), fits in rect's size.
// Sizes stay above 0; when none fits the result is the smaller side (or the minimum size when
// rect has no area).
[[nodiscard]] qreal bestFittingFontSize(const QString& text, const QRectF& rect, const QFont& font,
                                        const std::optional<TextAttributes>& attributes = std::nullopt);

// Sets the view's font to the best fitting size for its bounds; a view without text is left as
// it is.
void fitFontToBounds(TextView& view);

// Sets the view's font to the first size, from 100 points down in half points, at which the text
// is strictly narrower and lower than size; when none fits down to the minimum size, the minimum
// size. A view without text is left as it is.
void shrinkFontToFit(TextView& view, const QSizeF& size);

// The size of text in font, without wrapping.
[[nodiscard]] QSizeF measuredTextSize(const QString& text, const QFont& font);

} // namespace signet
