/*
 * Setters for a tab's title, image, tag and stock kind. Each change emits changed() once, so
 * whoever shows the item can refresh it. Choosing a stock kind overwrites the title and image with
 * a fixed English title and an icon from the application style.
 */
#include "uikit/TabBarItem.h"

#include <QApplication>
#include <QStyle>

namespace signet {

void TabBarItem::setTitle(const QString& title) {
    title_ = title;
    Q_EMIT changed();
}

void TabBarItem::setImage(const QIcon& image) {
    image_ = image;
    Q_EMIT changed();
}

void TabBarItem::setTag(int tag) {
    tag_ = tag;
    Q_EMIT changed();
}

// systemItem_ stays set after a later setTitle or setImage, even though those replace the stock
// title or image; only the three-value set() clears it.
void TabBarItem::setSystemItem(TabBarSystemItem item) {
    systemItem_ = item;
    switch (item) {
    case TabBarSystemItem::More:
        title_ = QStringLiteral("More");
        image_ = QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView);
        break;
    case TabBarSystemItem::Downloads:
        title_ = QStringLiteral("Downloads");
        image_ = QApplication::style()->standardIcon(QStyle::SP_ArrowDown);
        break;
    }
    Q_EMIT changed();
}

void TabBarItem::set(const QString& title, const QIcon& image, int tag) {
    systemItem_.reset();
    title_ = title;
    image_ = image;
    tag_ = tag;
    Q_EMIT changed();
}

void TabBarItem::set(TabBarSystemItem item, int tag) {
    // The tag is stored first so the single changed() that setSystemItem emits already carries the
    // new tag.
    tag_ = tag;
    setSystemItem(item);
}

} // namespace signet
