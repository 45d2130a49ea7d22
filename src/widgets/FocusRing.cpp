/*
 * A transparent child widget follows its parent control through an event filter. It raises and
 * shows itself on focus-in, hides on focus-out and tracks the parent's size. It paints a rounded
 * outline in white or black, chosen against the parent's window colour.
 */
#include "widgets/FocusRing.h"

#include "uikit/Contrast.h"

#include <QEvent>
#include <QPainter>

namespace signet {

namespace {

const char* const kName = "signet.focusRing";
constexpr qreal kWidth = 2;

} // namespace

// A child that covers the control, lets every click through and draws only along the edge.
FocusRing::FocusRing(QWidget& control)
    : QWidget(&control) {
    setObjectName(QLatin1String(kName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(control.rect());
    setVisible(control.hasFocus());
    control.installEventFilter(this);
}

void FocusRing::attach(QWidget& control) {
    if (!control.findChild<FocusRing*>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
        new FocusRing(control);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Raising keeps the ring above any children added to the control after it.
            raise();
            show();
            break;
        case QEvent::FocusOut:
            hide();
            break;
        case QEvent::Resize:
            setGeometry(parentWidget()->rect());
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(whiteOrBlackOn(parentWidget()->palette().color(QPalette::Window), 3.0), kWidth));
    painter.setBrush(Qt::NoBrush);
    // Insetting by half the pen width keeps the 2-pixel stroke fully inside the widget rather than
    // clipped at its edges.
    const qreal edge = kWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(edge, edge, -edge, -edge), 2, 2);
}

} // namespace signet
