/*
 * Holds one image and paints it scaled to fit, centred, without smoothing. setImage() asks for a
 * new layout as well as a repaint because sizeHint() is the image's own size, 0x0 when there is
 * none.
 */
#include "screens/identity/AspectFitImageView.h"

#include <QPainter>

namespace signet {

AspectFitImageView::AspectFitImageView(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void AspectFitImageView::setImage(const QImage& image) {
    image_ = image;
    updateGeometry();
    update();
}

QSize AspectFitImageView::sizeHint() const {
    return image_.isNull() ? QSize(0, 0) : image_.size();
}

void AspectFitImageView::paintEvent(QPaintEvent*) {
    // With no image nothing is painted, not even a background.
    if (image_.isNull())
        return;
    // A 200x100 image in a 300x300 view becomes 300x150, drawn 75 pixels from the top.
    QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image_);
}

} // namespace signet
