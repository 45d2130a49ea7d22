/*
 * Picks the opener through one process-wide slot: shared() returns the opener a test installed, or
 * else a static system opener. Both implementations check isWebAddress first, so only absolute
 * http or https addresses with a host get through. The system opener finds a browser program by
 * trying known executable names on the PATH in order.
 */
#include "platform/BrowserOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace signet {

namespace {

std::shared_ptr<BrowserOpener>& installed() {
    static std::shared_ptr<BrowserOpener> opener;
    return opener;
}

// Names are tried in this order, so an installed Google Chrome wins over Chromium.
QStringList programNames(BrowserProgram program) {
    switch (program) {
    case BrowserProgram::Chrome:
        return {QStringLiteral("google-chrome"), QStringLiteral("google-chrome-stable"),
                QStringLiteral("chromium"), QStringLiteral("chromium-browser")};
    case BrowserProgram::Firefox:
        return {QStringLiteral("firefox"), QStringLiteral("firefox-esr")};
    }
    // An enum value outside the listed ones gives no names, so that browser counts as not
    // installed.
    return {};
}

QString findProgram(BrowserProgram program) {
    for (const QString& name : programNames(program)) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

} // namespace

BrowserOpener& BrowserOpener::shared() {
    static SystemBrowserOpener system;
    if (installed())
        return *installed();
    return system;
}

void BrowserOpener::setSharedForTesting(std::shared_ptr<BrowserOpener> opener) {
    installed() = std::move(opener);
}

bool BrowserOpener::isWebAddress(const QUrl& url) {
    // A mailto address fails the scheme test, and an http address with no host fails the host
    // test.
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

void SystemBrowserOpener::openWithSystem(const QUrl& url) {
    if (!isWebAddress(url))
        return;
    // QDesktopServices needs a GUI application. In a core-only process xdg-open is started
    // directly, and nothing happens if it is not on the PATH.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QDesktopServices::openUrl(url);
        return;
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty())
        QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
}

bool SystemBrowserOpener::isInstalled(BrowserProgram program) const {
    return !findProgram(program).isEmpty();
}

bool SystemBrowserOpener::launch(BrowserProgram program, const QUrl& url) {
    if (!isWebAddress(url))
        return false;
    const QString path = findProgram(program);
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(path, {url.toString(QUrl::FullyEncoded)});
}

void FakeBrowserOpener::openWithSystem(const QUrl& url) {
    if (isWebAddress(url))
        opened_.push_back({std::nullopt, url});
}

bool FakeBrowserOpener::isInstalled(BrowserProgram program) const {
    // Any value other than Chrome reads the Firefox flag.
    return program == BrowserProgram::Chrome ? chromeInstalled : firefoxInstalled;
}

bool FakeBrowserOpener::launch(BrowserProgram program, const QUrl& url) {
    if (!isWebAddress(url) || !isInstalled(program))
        return false;
    opened_.push_back({program, url});
    return true;
}

std::vector<FakeBrowserOpener::Opened> FakeBrowserOpener::opened() const {
    return opened_;
}

} // namespace signet
