#include "widgets/CentredTextField.h"

#include <algorithm>
#include <QInputMethodEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace signet {

namespace {

// The gaps QLineEdit keeps between its contents rectangle and the line it draws its text on.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;

} // namespace

CentredTextField::CentredTextField(QWidget* parent)
    : QLineEdit(parent) {
    setAlignment(Qt::AlignCenter);
}

bool CentredTextField::drawsOwnPlaceholder() const {
    // Without the focus, or when not centred, QLineEdit draws the placeholder itself.
    return hasFocus() && (alignment() & Qt::AlignHCenter) && text().isEmpty() && !composing_ &&
           !placeholderText().isEmpty();
}

void CentredTextField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!drawsOwnPlaceholder())
        return;

    // The same line QLineEdit would put the placeholder on without the focus.
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    const QFontMetrics metrics = fontMetrics();
    const QString hint = placeholderText();
    const int height = std::max(metrics.boundingRect(hint).height(), metrics.height());
    int top = contents.y() + (contents.height() - height + 1) / 2;
    if (alignment() & Qt::AlignTop)
        top = contents.y() + kVerticalMargin;
    else if (alignment() & Qt::AlignBottom)
        top = contents.bottom() + 1 - height - kVerticalMargin;
    const QRect line(contents.x() + kHorizontalMargin, top, contents.width() - 2 * kHorizontalMargin, height);

    QPainter painter(this);
    painter.setClipRect(contents);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const Qt::LayoutDirection direction = hint.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    painter.setLayoutDirection(direction);
    painter.drawText(line, QStyle::visualAlignment(direction, alignment()).toInt(),
                     metrics.elidedText(hint, Qt::ElideRight, line.width()));
}

void CentredTextField::inputMethodEvent(QInputMethodEvent* event) {
    composing_ = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
}

} // namespace signet
