/*
 * Draws a centred row of dots and turns a click into page signals. dotCentre is the one source of
 * positions, used both for painting and for hit tests in dotAt.
 */
#include "uikit/PageControl.h"

#include <QMouseEvent>
#include <QPainter>

namespace signet {

namespace {
constexpr qreal kDot = 7;
constexpr qreal kGap = 9;
} // namespace

PageControl::PageControl(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void PageControl::setNumberOfPages(int pages) {
    // Negative counts become zero, which hides the control; the current page is pulled back into
    // range, e.g. page 4 becomes page 2 when there are 3 pages.
    pages_ = qMax(0, pages);
    current_ = qBound(0, current_, qMax(0, pages_ - 1));
    setVisible(pages_ > 0);
    update();
}

void PageControl::setCurrentPage(int page) {
    current_ = qBound(0, page, qMax(0, pages_ - 1));
    update();
}

QSize PageControl::sizeHint() const {
    // Each dot takes its width plus a gap, with one extra gap; e.g. 3 pages give 3 × 16 + 9 = 57
    // pixels.
    return QSize(static_cast<int>(pages_ * (kDot + kGap) + kGap), 28);
}

QPointF PageControl::dotCentre(int index) const {
    const qreal total = pages_ * kDot + (pages_ - 1) * kGap;
    // The row is centred in the width; e.g. 3 pages span 3 × 7 + 2 × 9 = 39, so in a control 100
    // wide the first centre lies at 30.5 + 3.5 = 34.
    const qreal x0 = (width() - total) / 2 + kDot / 2;
    return QPointF(x0 + index * (kDot + kGap), height() / 2.0);
}

void PageControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < pages_; ++i) {
        painter.setBrush(i == current_ ? QColor(255, 255, 255) : QColor(255, 255, 255, 90));
        painter.drawEllipse(dotCentre(i), kDot / 2, kDot / 2);
    }
}

std::optional<int> PageControl::dotAt(qreal x) const {
    for (int i = 0; i < pages_; ++i)
        if (qAbs(x - dotCentre(i).x()) <= (kDot + kGap) / 2)
            return i;
    return std::nullopt;
}

void PageControl::mouseReleaseEvent(QMouseEvent* event) {
    if (pages_ == 0)
        return;
    if (const std::optional<int> dot = dotAt(event->position().x())) {
        // A click on the current dot asks for nothing.
        if (*dot != current_)
            Q_EMIT pageRequested(*dot);
        return;
    }
    // Left of the current dot asks for the previous page; anywhere else asks for the next.
    if (event->position().x() < dotCentre(current_).x())
        Q_EMIT previousRequested();
    else
        Q_EMIT nextRequested();
}

} // namespace signet
