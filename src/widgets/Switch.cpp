#include "widgets/Switch.h"

#include "uikit/Contrast.h"
#include "uikit/ReturnKey.h"
#include "widgets/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace signet {

namespace {

// Large enough to hit with a pointer or a finger, with room around the track for the focus ring.
constexpr QSize kTrack(48, 28);
// The focus ring's room around the track: a gap, then the ring, so it reads apart from the track's edge.
constexpr int kRing = 5;
constexpr int kKnobInset = 4;

// White where it reaches the contrast that controls need against the background, else black.
QColor inkOn(const QColor& background) {
    return whiteOrBlackOn(background, 3.0);
}

} // namespace

Switch::Switch(QWidget* parent)
    : QAbstractButton(parent)
    , onTint_(themeGreenColor()) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void Switch::setOnTintColor(const QColor& color) {
    onTint_ = color;
    update();
}

QSize Switch::sizeHint() const {
    return kTrack + QSize(2 * kRing, 2 * kRing);
}

QSize Switch::minimumSizeHint() const {
    return sizeHint();
}

void Switch::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QColor ink = inkOn(palette().color(QPalette::Window));
    const QRectF track(QPointF((width() - kTrack.width()) / 2.0, (height() - kTrack.height()) / 2.0),
                       QSizeF(kTrack));
    const qreal radius = track.height() / 2;

    if (hasFocus()) {
        // In the ink, not the platform's highlight, which can be the background's own blue.
        painter.setPen(QPen(ink, 2));
        painter.setBrush(Qt::NoBrush);
        const QRectF ring = track.adjusted(-kRing + 2, -kRing + 2, kRing - 2, kRing - 2);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }

    QColor offFill = ink == QColor(Qt::white) ? QColor(0, 0, 0, 60) : QColor(0, 0, 0, 20);
    painter.setPen(QPen(ink, 2));
    painter.setBrush(isChecked() ? onTint_ : offFill);
    const QRectF edge = track.adjusted(1, 1, -1, -1);
    painter.drawRoundedRect(edge, radius - 1, radius - 1);

    const qreal knob = track.height() - 2 * kKnobInset;
    const qreal x = isChecked() ? track.right() - kKnobInset - knob : track.left() + kKnobInset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? QColor(Qt::white) : ink);
    painter.drawEllipse(QRectF(x, track.top() + kKnobInset, knob, knob));
}

void Switch::keyPressEvent(QKeyEvent* event) {
    if (!clickOnReturn(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

} // namespace signet
