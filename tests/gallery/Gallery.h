#pragma once

// The gallery renders every screen's states to PNG files so a person can look at them. Each area
// adds its own file with one GallerySection; the program runs the sections in name order. Every
// picture is checked to be whole: a control cut off by the window's edge or squeezed below the size
// its content needs counts as a failure.

#include "uikit/ViewController.h"
#include "uikit/Window.h"

#include <QDir>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace signet {

// Runs the event loop for the given time, so animations and queued work settle.
void pump(int ms);

// The size of the gallery's windows: its default, or the one given on the command line.
[[nodiscard]] QSize galleryWindowSize();

// What of the window is not whole: one line per control cut off by an edge or squeezed below the
// size its content needs. Content inside a scroll area counts as whole, since it can be scrolled to.
[[nodiscard]] QStringList cutOffControls(const QWidget& window);

class Gallery {
public:
    explicit Gallery(QDir out);

    // A fresh window of the gallery's size showing the given root screen.
    Window& window(std::unique_ptr<ViewController> root);
    // Saves the current window as <name>.png; a failed write counts as a failure.
    void save(const QString& name);
    // Records a state that could not be drawn as it should.
    void fail(const QString& why);

    [[nodiscard]] int failures() const { return failures_; }
    [[nodiscard]] const QDir& out() const { return out_; }

private:
    QDir out_;
    std::unique_ptr<Window> window_;
    int failures_ = 0;
};

// Registers a section at start-up; declare one as a namespace-scope constant in each area's file.
class GallerySection {
public:
    using Render = std::function<void(Gallery&)>;
    GallerySection(QString name, Render render);
};

} // namespace signet
