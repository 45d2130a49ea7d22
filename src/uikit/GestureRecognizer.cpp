#include "uikit/GestureRecognizer.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace signet {

GestureRecognizer::GestureRecognizer(QWidget* view)
    : QObject(view)
    , view_(view) {
    qApp->installEventFilter(this);
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::setState(GestureRecognizerState state) {
    state_ = state;
    if (state == GestureRecognizerState::Began || state == GestureRecognizerState::Ended)
        Q_EMIT recognized(this);
}

bool GestureRecognizer::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!enabled_ || !widget || !view_ || (widget != view_ && !view_->isAncestorOf(widget)))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint position = view_->mapFromGlobal(mouse->globalPosition().toPoint());
    switch (type) {
    case QEvent::MouseButtonPress:
        // The event reaches each widget on its way up; only its first stop counts. A press that
        // is not the same event starts afresh, also when a popup took the last release.
        if (mouse->button() != Qt::LeftButton ||
            (event == lastPress_ && mouse->timestamp() == lastPressTime_))
            return false;
        lastPress_ = event;
        lastPressTime_ = mouse->timestamp();
        if (widget != view_) {
            // A scroll area's viewport takes its events for the area.
            const QWidget* owner = widget;
            if (auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
                area && area->viewport() == widget)
                owner = area;
            if (owner->focusPolicy() & Qt::ClickFocus)
                return false;
        }
        tracking_ = true;
        state_ = GestureRecognizerState::Possible;
        location_ = position;
        pressed(position);
        break;
    case QEvent::MouseMove:
        if (tracking_)
            moved(position);
        break;
    case QEvent::MouseButtonRelease:
        if (tracking_ && mouse->button() == Qt::LeftButton) {
            tracking_ = false;
            released(position);
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace signet
