#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace signet {

class ViewController;

// Hosts the views of presented screens over a top-level widget: each covers the whole window,
// above the root's content and earlier presentations, and keeps the keyboard focus inside the top
// one. Lives as a child of the top-level widget, so it goes away with the window.
class PresentationHost : public QObject {
    Q_OBJECT
public:
    static PresentationHost& forWindow(QWidget* window);

    void add(ViewController* presented);
    void remove(ViewController* presented);
    [[nodiscard]] QWidget* topOverlay() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PresentationHost(QWidget* window);
    void onFocusChanged(QWidget* old, QWidget* now);

    struct Overlay {
        QPointer<QWidget> view;
        QPointer<QWidget> previousFocus;
    };
    QWidget* window_;
    std::vector<Overlay> overlays_;
};

} // namespace signet
