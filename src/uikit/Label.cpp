/*
 * A plain-text, non-selectable QLabel that can paint a rounded background fill behind its text.
 */
#include "uikit/Label.h"

#include <QPainter>
#include <QPainterPath>

namespace signet {

Label::Label(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

Label::Label(const QRect& frame, QWidget* parent)
    : Label(parent) {
    setGeometry(frame);
}

QColor Label::textColor() const {
    return palette().color(QPalette::WindowText);
}

void Label::setTextColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    // Both text roles get the colour, so it shows whichever role the style draws the text with.
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void Label::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    update();
}

void Label::setCornerRadius(qreal radius) {
    cornerRadius_ = radius;
    update();
}

void Label::setNumberOfLines(int lines) {
    lines_ = lines;
    // Only a count of one turns wrapping off; any other count, zero included, lets the text wrap.
    setWordWrap(lines != 1);
}

void Label::paintEvent(QPaintEvent* event) {
    // The fill is painted before QLabel draws the text, and is skipped when the colour is invalid
    // or fully transparent.
    if (backgroundColor_.isValid() && backgroundColor_.alpha() > 0) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
        painter.fillPath(path, backgroundColor_);
    }
    QLabel::paintEvent(event);
}

} // namespace signet
