#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

namespace signet {

// For the start-up benchmark: once anything in the window has been painted, prints "painted" on
// standard output and quits. Qt only, so the bare-window baseline uses the very same probe.
class FirstPaintProbe : public QObject {
public:
    explicit FirstPaintProbe(QWidget* window)
        : QObject(window)
        , window_(window) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_) {
            done_ = true;
            // After the paint has been delivered.
            QTimer::singleShot(0, qApp, [] {
                QTextStream(stdout) << "painted" << Qt::endl;
                QApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget* window_;
    bool done_ = false;
};

} // namespace signet
