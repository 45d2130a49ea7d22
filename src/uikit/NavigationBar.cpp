/*
 * Lays out and draws a navigation bar: three tool buttons and a centred title label, filled from
 * whichever navigation item showItem was last given. showItem moves the item's changed-signal
 * connection to the new item and calls refresh. refresh recolours the buttons with the tint,
 * copies the item's title and bar button items onto the label and buttons, and decides whether the
 * back button shows. The setters call refresh, update or both, as their property needs. paintEvent
 * fills the background, with less alpha when translucent, and then draws the hairline or shadow
 * image along the bottom edge.
 */
#include "uikit/NavigationBar.h"

#include "uikit/BarButtonItem.h"
#include "uikit/NavigationItem.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace signet {

namespace {

const QColor kDefaultBarColor(248, 248, 248);
const QColor kDefaultTint(0, 122, 255);
const QColor kHairline(0, 0, 0, 77);
// Pixel side of a bar button's picture.
constexpr int kBarIconSide = 26;

} // namespace

NavigationBar::NavigationBar(QWidget* parent)
    : QWidget(parent)
    , titleLabel_(new QLabel(this))
    , backButton_(new QToolButton(this))
    , leftButton_(new QToolButton(this))
    , rightButton_(new QToolButton(this)) {
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    titleLabel_->setObjectName(QStringLiteral("navigationBarTitle"));
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setAlignment(Qt::AlignCenter);
    QFont titleFont = titleLabel_->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    titleLabel_->setFont(titleFont);
    backButton_->setObjectName(QStringLiteral("navigationBarBack"));
    leftButton_->setObjectName(QStringLiteral("navigationBarLeft"));
    rightButton_->setObjectName(QStringLiteral("navigationBarRight"));
    for (QToolButton* button : {backButton_, leftButton_, rightButton_}) {
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setCursor(Qt::PointingHandCursor);
        button->hide();
    }
    // The back button only raises backRequested; whoever listens decides what going back means.
    connect(backButton_, &QToolButton::clicked, this, &NavigationBar::backRequested);

    // Equal side columns keep the title in the middle of the bar.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    auto* left = new QHBoxLayout;
    left->addWidget(backButton_);
    left->addWidget(leftButton_);
    left->addStretch();
    auto* right = new QHBoxLayout;
    right->addStretch();
    right->addWidget(rightButton_);
    layout->addLayout(left, 0, 0);
    layout->addWidget(titleLabel_, 0, 1);
    layout->addLayout(right, 0, 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    // With no item yet, this hides the left and right buttons and keeps the back button hidden, so
    // the bar is blank until showItem.
    refresh();
}

void NavigationBar::setBarTintColor(const QColor& color) {
    barTintColor_ = color;
    refresh();
    update();
}

void NavigationBar::setTintColor(const QColor& color) {
    tintColor_ = color;
    refresh();
}

void NavigationBar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    update();
}

void NavigationBar::setShadowImage(std::optional<QImage> image) {
    shadowImage_ = std::move(image);
    update();
}

void NavigationBar::showItem(NavigationItem* item, bool showsBackButton, const QString& backTitle) {
    // The previous item's connection is dropped first, so its later changes no longer refresh this
    // bar; item_ is a QPointer, so a deleted item reads as null in refresh.
    disconnect(itemConnection_);
    item_ = item;
    showsBackButton_ = showsBackButton;
    backTitle_ = backTitle;
    if (item)
        itemConnection_ = connect(item, &NavigationItem::changed, this, &NavigationBar::refresh);
    refresh();
}

QString NavigationBar::title() const {
    return titleLabel_->text();
}

void NavigationBar::configure(QToolButton* button, BarButtonItem* item) {
    // Removes every clicked connection of the button, so a button reused for another item never
    // triggers the item it showed before.
    disconnect(button, &QToolButton::clicked, nullptr, nullptr);
    if (!item) {
        button->hide();
        return;
    }
    // A single & in a button's text marks a mnemonic, so each one is doubled to show it literally;
    // e.g. R&D is set as R&&D, while the tooltip keeps the raw title.
    button->setText(QString(item->title()).replace(QLatin1Char('&'), QStringLiteral("&&")));
    button->setIcon(item->image());
    // A bar picture as tall as a bar title's line, not the style's small-icon size.
    button->setIconSize(QSize(kBarIconSide, kBarIconSide));
    // A button shows only its picture when the item has one, otherwise only its title.
    button->setToolButtonStyle(item->image().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    button->setToolTip(item->title());
    if (item->titleFont())
        button->setFont(*item->titleFont());
    connect(button, &QToolButton::clicked, item, &BarButtonItem::trigger);
    button->show();
}

void NavigationBar::refresh() {
    // An invalid tint falls back to the default tint, and an invalid bar colour to the default bar
    // colour.
    const QColor tint = tintColor_.isValid() ? tintColor_ : kDefaultTint;
    for (QToolButton* button : {backButton_, leftButton_, rightButton_}) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, tint);
        palette.setColor(QPalette::WindowText, tint);
        // A focused or hovered button's panel takes the bar's colour, so a picture or title drawn in
        // the tint stays readable on it.
        palette.setColor(QPalette::Button, barTintColor_.isValid() ? barTintColor_ : kDefaultBarColor);
        button->setPalette(palette);
    }
    titleLabel_->setText(item_ ? item_->title() : QString());
    configure(leftButton_, item_ ? item_->leftBarButtonItem() : nullptr);
    configure(rightButton_, item_ ? item_->rightBarButtonItem() : nullptr);
    // The back button shows only when the caller asks for it, an item is live, that item has no
    // left item and it does not hide the back button; a left item takes its place.
    const bool back = showsBackButton_ && item_ && !item_->leftBarButtonItem() && !item_->hidesBackButton();
    // The text is set even while the button is hidden: an angle quotation mark and a space, then
    // the escaped back title.
    backButton_->setText(QStringLiteral("\u2039 ") +
                         QString(backTitle_).replace(QLatin1Char('&'), QStringLiteral("&&")));
    backButton_->setVisible(back);
}

void NavigationBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor background = barTintColor_.isValid() ? barTintColor_ : kDefaultBarColor;
    if (translucent_)
        background.setAlphaF(background.alphaF() * 0.92);
    painter.fillRect(rect(), background);
    // With no shadow image set, a one-pixel hairline fills the bottom row; a set but null image
    // draws nothing at all.
    if (!shadowImage_) {
        painter.fillRect(QRect(0, height() - 1, width(), 1), kHairline);
    } else if (!shadowImage_->isNull()) {
        // The image is tiled across the full width in a strip as tall as the image, anchored to
        // the bottom edge.
        const int h = qMax(1, shadowImage_->height());
        painter.drawTiledPixmap(QRect(0, height() - h, width(), h), QPixmap::fromImage(*shadowImage_));
    }
}

} // namespace signet
