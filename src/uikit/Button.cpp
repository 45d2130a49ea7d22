/*
 * Draws a push button whose title, title colour and background image are kept per state, each
 * missing state falling back to Normal's. Setters store the value and ask for a repaint, plus a
 * new layout when the size hint can change. paintEvent layers the background colour, the state's
 * image, a pressed tint, the focus ring and the title, whose font shrinks and then elides to fit.
 */
#include "uikit/Button.h"

#include "uikit/ReturnKey.h"

#include <algorithm>
#include <cmath>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QtMath>

namespace signet {

namespace {

constexpr qreal kSmallestTitleScale = 0.6;
// The focus ring lies this far inside the button's edge.
constexpr qreal kFocusRingInset = 3;
constexpr qreal kFocusRingWidth = 2;

} // namespace

Button::Button(QWidget* parent)
    : QAbstractButton(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab as well as by a click, whatever the platform style would choose.
    setFocusPolicy(Qt::StrongFocus);
    titleColors_.insert(ControlState::Normal, QColor(0, 122, 255));
}

template <typename T>
T Button::lookFor(const QMap<ControlState, T>& map, ControlState state, const T& fallback) const {
    auto it = map.constFind(state);
    if (it != map.constEnd())
        return *it;
    it = map.constFind(ControlState::Normal);
    return it != map.constEnd() ? *it : fallback;
}

QString Button::title(ControlState state) const {
    return lookFor(titles_, state, QString());
}

void Button::setTitle(const QString& title, ControlState state) {
    titles_.insert(state, title);
    // The accessible name always follows the Normal title, whichever state was set.
    setAccessibleName(this->title(ControlState::Normal));
    updateGeometry();
    update();
}

QColor Button::titleColor(ControlState state) const {
    return lookFor(titleColors_, state, QColor());
}

void Button::setTitleColor(const QColor& color, ControlState state) {
    titleColors_.insert(state, color);
    update();
}

QImage Button::backgroundImage(ControlState state) const {
    return lookFor(backgroundImages_, state, QImage());
}

void Button::setBackgroundImage(const QImage& image, ControlState state) {
    backgroundImages_.insert(state, image);
    update();
}

void Button::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    update();
}

void Button::setTitleFont(const QFont& font) {
    setFont(font);
    updateGeometry();
}

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
    contentInsets_ = insets;
    updateGeometry();
}

ControlState Button::currentState() const {
    if (!isEnabled())
        return ControlState::Disabled;
    if (isDown())
        return ControlState::Highlighted;
    return ControlState::Normal;
}

QSize Button::sizeHint() const {
    const QFontMetricsF metrics(font());
    const QSizeF text = metrics.size(Qt::TextSingleLine, currentTitle());
    const qreal w = text.width() + contentInsets_.left + contentInsets_.right;
    const qreal h = text.height() + contentInsets_.top + contentInsets_.bottom;
    // The height is at least 30: a text height of 20 with no insets still gives 30.
    return QSize(qCeil(qMax<qreal>(w, 0)), qCeil(qMax<qreal>(h, 30)));
}

QSize Button::minimumSizeHint() const {
    // The width may shrink to zero in a layout; the title then shrinks and elides when painted.
    return QSize(0, sizeHint().height());
}

QRectF Button::contentRect() const {
    return QRectF(rect()).adjusted(contentInsets_.left, contentInsets_.top, -contentInsets_.right,
                                   -contentInsets_.bottom);
}

QFont Button::titleDrawingFont() const {
    QFont drawn = font();
    const qreal room = contentRect().width();
    const qreal wide = QFontMetricsF(drawn).horizontalAdvance(currentTitle());
    if (wide <= room || room <= 0)
        return drawn;
    // Smaller down to a floor that stays readable; past it the title is elided instead.
    const qreal points = drawn.pointSizeF() > 0 ? drawn.pointSizeF() : drawn.pixelSize();
    // Scales by room over width, rounded down to half a point, but not below 60 percent: 17
    // points, room 100, width 150 gives 11; width 300 gives 10.2.
    const qreal fitted = std::max(points * kSmallestTitleScale, std::floor(points * room / wide * 2) / 2);
    if (drawn.pointSizeF() > 0)
        drawn.setPointSizeF(fitted);
    else
        drawn.setPixelSize(std::max(1, qFloor(fitted)));
    return drawn;
}

void Button::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ControlState state = currentState();
    if (backgroundColor_.isValid())
        painter.fillRect(rect(), backgroundColor_);
    const QImage image = backgroundImage(state);
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), image);
    }
    // Without a highlighted image of its own, a pressed button gets a translucent dark tint.
    if (state == ControlState::Highlighted && !backgroundImages_.contains(ControlState::Highlighted))
        painter.fillRect(rect(), QColor(0, 0, 0, 40));
    QColor color = titleColor(state);
    // Without an explicit disabled colour, the inherited one is faded to 45 percent of its alpha.
    if (state == ControlState::Disabled && !titleColors_.contains(ControlState::Disabled))
        color.setAlphaF(color.alphaF() * 0.45);
    if (hasFocus()) {
        // The title's colour is the one that stands out from the button's own background.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color, kFocusRingWidth));
        painter.setBrush(Qt::NoBrush);
        // The pen straddles the path, so adding half its width keeps its outer edge 3 pixels in: 3
        // plus 1.
        const qreal edge = kFocusRingInset + kFocusRingWidth / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(edge, edge, -edge, -edge), 3, 3);
        painter.restore();
    }
    painter.setPen(color);
    const QFont drawn = titleDrawingFont();
    painter.setFont(drawn);
    const QRectF content = contentRect();
    // Elided with the shrunk font's metrics once shrinking reaches its floor.
    const QString text = QFontMetricsF(drawn).elidedText(title(state), Qt::ElideRight, content.width());
    painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void Button::keyPressEvent(QKeyEvent* event) {
    // Keys that clickOnReturn declines go to QAbstractButton, which handles Space.
    if (!clickOnReturn(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

} // namespace signet
