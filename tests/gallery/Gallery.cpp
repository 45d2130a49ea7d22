// Usage: gallery [output directory]   (default: ./gallery-png)

#include "Gallery.h"

#include "app/ShellServices.h"
#include "platform/runtime/Resolver.h"
#include "protocol/CompositionRoot.h"
#include "screens/ScreenServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <map>

namespace signet {

namespace {

constexpr QSize kWindowSize(480, 720);

std::map<QString, GallerySection::Render>& sections() {
    static std::map<QString, GallerySection::Render> all;
    return all;
}

} // namespace

void pump(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

Gallery::Gallery(QDir out)
    : out_(std::move(out)) {}

Window& Gallery::window(std::unique_ptr<ViewController> root) {
    window_ = std::make_unique<Window>();
    window_->resize(kWindowSize);
    window_->setRootViewController(std::move(root));
    window_->makeKeyAndVisible();
    pump(100);
    return *window_;
}

void Gallery::save(const QString& name) {
    pump(50);
    const QString path = out_.filePath(name + QStringLiteral(".png"));
    if (!window_ || !window_->grab().save(path)) {
        fail(QStringLiteral("could not write ") + path);
        return;
    }
    QTextStream(stdout) << path << '\n';
}

void Gallery::fail(const QString& why) {
    QTextStream(stderr) << why << '\n';
    ++failures_;
}

GallerySection::GallerySection(QString name, Render render) {
    sections().emplace(std::move(name), std::move(render));
}

} // namespace signet

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    signet::registerServices(signet::Resolver::mainContainer());
    signet::registerScreenServices(signet::Resolver::mainContainer());
    signet::registerShellServices(signet::Resolver::mainContainer());
    QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery-png"));
    if (!out.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "could not make " << out.path() << '\n';
        return 1;
    }
    signet::Gallery gallery(out);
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
