#pragma once

#include <QPixmap>
#include <QWidget>

namespace signet {

// A view that shows what lies under it in its window, blurred. Qt cannot blur live content behind
// a widget, so the view takes a picture of the window's root view whenever it is shown or resized.
class VisualEffectView : public QWidget {
    Q_OBJECT
public:
    explicit VisualEffectView(QWidget* parent = nullptr);

    // Takes a new picture of what is under the view.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap blurred_;
};

} // namespace signet
