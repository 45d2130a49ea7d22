#pragma once

#include <memory>
#include <QPointer>
#include <QWidget>

namespace signet {

class ViewController;

// A top-level window around one root screen, whose view fills it. Presentations are hosted above
// the root's view, so replacing what the root shows leaves them in place.
class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    void setRootViewController(std::unique_ptr<ViewController> root);
    [[nodiscard]] ViewController* rootViewController() const;

    // Shows the window and makes it the key window.
    void makeKeyAndVisible();
    [[nodiscard]] static Window* keyWindow();

    // The root screen of the window that w is in: the Window's root, or the screen whose view is
    // that top-level widget.
    [[nodiscard]] static ViewController* rootViewControllerFor(const QWidget* w);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<ViewController> root_;
};

} // namespace signet
