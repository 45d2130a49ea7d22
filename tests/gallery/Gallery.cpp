// Usage: gallery [output directory [WIDTHxHEIGHT | minimum]]   (default: ./gallery-png, 480x720;
// minimum: the application window's minimum size)

#include "Gallery.h"

#include "app/AppDelegate.h"
#include "app/ShellServices.h"
#include "platform/runtime/Resolver.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <map>

namespace signet {

namespace {

// This size is used when none is given on the command line.
constexpr QSize kWindowSize(480, 720);

// The size is a function-local static, so main can overwrite it before any section runs, and every
// window made after that takes the new size.
QSize& windowSize() {
    static QSize size = kWindowSize;
    return size;
}

// A QLineEdit named oldPasswordTextField gives QLineEdit "oldPasswordTextField". An unnamed widget
// gives only its class name.
QString describe(const QWidget& widget) {
    const QString name = widget.objectName();
    return QString::fromLatin1(widget.metaObject()->className()) +
           (name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name));
}

// Inside a scroll area's viewport: reachable by scrolling.
bool scrolls(const QWidget& widget, const QWidget& window) {
    // Only ancestors below the window are checked. The widget must be inside the area's viewport,
    // so a scroll area's own scroll bars are still checked like any fixed control.
    for (const QWidget* up = widget.parentWidget(); up && up != &window; up = up->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(up);
            area && area->viewport()->isAncestorOf(&widget))
            return true;
    return false;
}

// The map is built on first use because GallerySection constants in other files may be constructed
// before this file's statics; whichever call comes first creates it.
std::map<QString, GallerySection::Render>& sections() {
    static std::map<QString, GallerySection::Render> all;
    return all;
}

} // namespace

// Events are processed in slices of at most 10 ms until the time has passed, so pump(0) returns at
// once.
void pump(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

QSize galleryWindowSize() {
    return windowSize();
}

QStringList cutOffControls(const QWidget& window) {
    QStringList cut;
    // findChildren walks every descendant, not only direct children.
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // A widget of no size is not shown at all.
        if (!widget->isVisibleTo(&window) || widget->isWindow() || widget->size().isEmpty() ||
            scrolls(*widget, window))
            continue;
        // The area is clipped by the window and then by each ancestor in turn. For example, a
        // 100x30 button at x=400 in a 480-wide window is clipped to 80x30 and reported as "shows
        // only 80x30 of 100x30".
        const QRect area(widget->mapTo(&window, QPoint()), widget->size());
        QRect shown = area & window.rect();
        for (const QWidget* up = widget->parentWidget(); up && up != &window; up = up->parentWidget())
            shown &= QRect(up->mapTo(&window, QPoint()), up->size());
        if (shown != area) {
            cut << describe(*widget) + QStringLiteral(" shows only %1x%2 of %3x%4")
                                           .arg(shown.width())
                                           .arg(shown.height())
                                           .arg(area.width())
                                           .arg(area.height());
            continue;
        }
        // A container's children are looked at themselves; its hint also counts hidden pages.
        if (widget->layout())
            continue;
        // For a height-for-width widget, the needed height is the one for its current width. For
        // example, a label 200 wide that needs 60 pixels at that width but is 40 tall is reported
        // as "is 200x40, needs …x60".
        QSize least = widget->minimumSizeHint();
        if (widget->hasHeightForWidth())
            least.setHeight(widget->heightForWidth(widget->width()));
        if (widget->width() < least.width() || widget->height() < least.height())
            cut << describe(*widget) + QStringLiteral(" is %1x%2, needs %3x%4")
                                           .arg(widget->width())
                                           .arg(widget->height())
                                           .arg(least.width())
                                           .arg(least.height());
    }
    return cut;
}

Gallery::Gallery(QDir out)
    : out_(std::move(out)) {}

// Assigning window_ destroys the previous window, so references from earlier calls no longer hold.
// The 100 ms pump lets the new window show before callers act on it.
Window& Gallery::window(std::unique_ptr<ViewController> root) {
    window_ = std::make_unique<Window>();
    window_->resize(windowSize());
    window_->setRootViewController(std::move(root));
    window_->makeKeyAndVisible();
    pump(100);
    return *window_;
}

// The short pump lets the last change paint before the grab. After a successful write, each
// cut-off control counts as its own failure.
void Gallery::save(const QString& name) {
    pump(50);
    const QString path = out_.filePath(name + QStringLiteral(".png"));
    if (!window_ || !window_->grab().save(path)) {
        fail(QStringLiteral("could not write ") + path);
        return;
    }
    QTextStream(stdout) << path << '\n';
    for (const QString& control : cutOffControls(*window_))
        fail(name + QStringLiteral(": ") + control);
}

void Gallery::fail(const QString& why) {
    QTextStream(stderr) << why << '\n';
    ++failures_;
}

// emplace does not overwrite, so a second section with a name already taken is dropped.
GallerySection::GallerySection(QString name, Render render) {
    sections().emplace(std::move(name), std::move(render));
}

} // namespace signet

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Services are registered before any section builds a screen.
    signet::registerApplicationServices(signet::Resolver::mainContainer());
    QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery-png"));
    if (argc > 2) {
        const QString given = QString::fromLocal8Bit(argv[2]);
        // For example, "480x720" splits into two parts and gives 480 by 720. A missing side or a
        // non-number yields 0, which makes the size empty and the program exit with 1. "minimum"
        // takes the application's own minimum size.
        const QStringList sides = given.split(QLatin1Char('x'));
        const QSize size = given == QLatin1String("minimum") ? signet::AppDelegate::minimumWindowSize
                           : sides.size() == 2               ? QSize(sides[0].toInt(), sides[1].toInt())
                                                             : QSize();
        if (size.isEmpty()) {
            QTextStream(stderr) << "not a size: " << argv[2] << '\n';
            return 1;
        }
        signet::windowSize() = size;
    }
    if (!out.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "could not make " << out.path() << '\n';
        return 1;
    }
    signet::Gallery gallery(out);
    // The map is sorted, so sections run in name order. Each one writes into its own subdirectory
    // through its own Gallery, and each of its failures adds one "in section" failure to the total
    // that sets the exit code.
    for (const auto& [name, render] : signet::sections()) {
        QDir section(out.filePath(name));
        if (!section.mkpath(QStringLiteral("."))) {
            gallery.fail(QStringLiteral("could not make ") + section.path());
            continue;
        }
        signet::Gallery part(section);
        render(part);
        for (int i = 0; i < part.failures(); ++i)
            gallery.fail(QStringLiteral("in section ") + name);
    }
    return gallery.failures() == 0 ? 0 : 1;
}
