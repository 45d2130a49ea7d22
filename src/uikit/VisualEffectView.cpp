/*
 * Draws a blurred snapshot of the window root view's pixels under this widget, topped with a
 * translucent white wash. refresh grabs the part of the root view that this widget covers, blurs
 * it in an offscreen graphics scene and keeps the result in blurred_. Showing and resizing both
 * call refresh, and paintEvent only draws the stored picture.
 */
#include "uikit/VisualEffectView.h"

#include "uikit/ViewController.h"
#include "uikit/Window.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>

namespace signet {

namespace {

constexpr qreal kBlurRadius = 20;

QPixmap blurredCopy(const QPixmap& source) {
    QGraphicsScene scene;
    auto* item = new QGraphicsPixmapItem(source);
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(kBlurRadius);
    item->setGraphicsEffect(blur);
    scene.addItem(item);
    QPixmap result(source.size());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // An empty target rectangle means the whole pixmap, so the source-sized scene area fills the
    // result one to one.
    scene.render(&painter, QRectF(), QRectF(QPointF(0, 0), source.size()));
    return result;
}

} // namespace

VisualEffectView::VisualEffectView(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VisualEffectView::refresh() {
    ViewController* root = Window::rootViewControllerFor(this);
    QWidget* under = root ? root->viewIfLoaded() : nullptr;
    // If the root view contains this widget, the grab would include this widget's own output, so
    // the picture is cleared instead; a zero-sized view has nothing to grab.
    if (!under || under->isAncestorOf(this) || width() <= 0 || height() <= 0) {
        blurred_ = QPixmap();
        update();
        return;
    }
    // The widget's top-left corner goes through window coordinates into the root view's
    // coordinates, so the grabbed rectangle sits exactly behind this widget.
    const QPoint origin = under->mapFrom(window(), mapTo(window(), QPoint(0, 0)));
    blurred_ = blurredCopy(under->grab(QRect(origin, size())));
    update();
}

void VisualEffectView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void VisualEffectView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A hidden view skips the grab; showEvent refreshes it when it appears.
    if (isVisible())
        refresh();
}

void VisualEffectView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!blurred_.isNull())
        painter.drawPixmap(0, 0, blurred_);
    // The regular style's light wash over the blur.
    painter.fillRect(rect(), QColor(255, 255, 255, 60));
}

} // namespace signet
