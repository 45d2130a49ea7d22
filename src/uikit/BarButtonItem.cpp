/*
 * Stores an item's title, image and title font; each setter emits changed() even when the new
 * value equals the old.
 */
#include "uikit/BarButtonItem.h"

namespace signet {

BarButtonItem::BarButtonItem(QString title, BarButtonItemStyle style)
    : title_(std::move(title))
    , style_(style) {}

void BarButtonItem::setTitle(const QString& title) {
    title_ = title;
    Q_EMIT changed();
}

void BarButtonItem::setImage(const QIcon& image) {
    image_ = image;
    Q_EMIT changed();
}

void BarButtonItem::setTitleFont(const QFont& font) {
    titleFont_ = font;
    Q_EMIT changed();
}

} // namespace signet
