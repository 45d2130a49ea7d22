/*
 * Opens web addresses on the desktop, through Qt's desktop services when a GUI application runs
 * and through xdg-open otherwise. Browser programs are looked up by name on the PATH and started
 * detached, with no shell, and the address is their only argument.
 */
#include "platform/desktop/SystemBrowserOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace signet {

namespace {

// Names are tried in this order, so an installed google-chrome wins over chromium.
QStringList programNames(BrowserProgram program) {
    switch (program) {
    case BrowserProgram::Chrome:
        return {QStringLiteral("google-chrome"), QStringLiteral("google-chrome-stable"),
                QStringLiteral("chromium"), QStringLiteral("chromium-browser")};
    case BrowserProgram::Firefox:
        return {QStringLiteral("firefox"), QStringLiteral("firefox-esr")};
    }
    return {};
}

// Gives the first name that resolves on the PATH, or empty when none does; isInstalled and launch
// both read empty as not installed.
QString findProgram(BrowserProgram program) {
    for (const QString& name : programNames(program)) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

} // namespace

void SystemBrowserOpener::openWithSystem(const QUrl& url) {
    if (!isWebAddress(url))
        return;
    // QDesktopServices needs a QGuiApplication; a plain QCoreApplication, or no application at
    // all, falls through to xdg-open.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QDesktopServices::openUrl(url);
        return;
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Without xdg-open on the PATH the open is silently dropped.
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

} // namespace signet
