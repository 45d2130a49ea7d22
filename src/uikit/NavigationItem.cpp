/*
 * Holds what a screen shows in its bar. It emits changed after every setter, and also whenever an
 * owned bar button item emits its own changed, so one connection keeps a bar up to date.
 */
#include "uikit/NavigationItem.h"

#include "uikit/BarButtonItem.h"

namespace signet {

NavigationItem::NavigationItem() = default;
NavigationItem::~NavigationItem() = default;

void NavigationItem::setTitle(const QString& title) {
    title_ = title;
    Q_EMIT changed();
}

void NavigationItem::setLeftBarButtonItem(std::unique_ptr<BarButtonItem> item) {
    left_ = std::move(item);
    watch(left_.get());
    Q_EMIT changed();
}

void NavigationItem::setRightBarButtonItem(std::unique_ptr<BarButtonItem> item) {
    right_ = std::move(item);
    watch(right_.get());
    Q_EMIT changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    hidesBackButton_ = hides;
    Q_EMIT changed();
}

void NavigationItem::watch(BarButtonItem* item) {
    // A replaced item's connection goes with it, since the unique_ptr deletes the old QObject.
    if (item)
        connect(item, &BarButtonItem::changed, this, &NavigationItem::changed);
}

} // namespace signet
