/*
 * Maps the browser enumeration to and from its names, recognizes the browser behind a User-Agent
 * by running a bundled parser script, and sends an address to the matching browser. The parser's
 * name goes through browserFromRawValue, so the parser's text must match the raw values written
 * here.
 */
#include "protocol/Browser.h"

#include "platform/desktop/BrowserOpener.h"
#include "platform/runtime/Bundle.h"
#include "platform/script/JavaScriptContext.h"
#include "protocol/OpenInChromeController.h"
#include "protocol/OpenInFirefoxController.h"

#include <cstdio>

namespace signet {

QString rawValue(Browser browser) {
    switch (browser) {
    case Browser::Safari:
        return QStringLiteral("Mobile Safari");
    case Browser::Chrome:
        return QStringLiteral("Chrome");
    case Browser::Firefox:
        return QStringLiteral("Firefox");
    }
    return {};
}

QString caseName(Browser browser) {
    switch (browser) {
    case Browser::Safari:
        return QStringLiteral("Safari");
    case Browser::Chrome:
        return QStringLiteral("Chrome");
    case Browser::Firefox:
        return QStringLiteral("Firefox");
    }
    return {};
}

// Because every unmatched text becomes Safari, "Mobile Safari" and, say, "Edge" both give Safari.
Browser browserFromRawValue(const QString& rawValue) {
    if (rawValue == QLatin1String("Chrome"))
        return Browser::Chrome;
    if (rawValue == QLatin1String("Firefox"))
        return Browser::Firefox;
    return Browser::Safari;
}

std::optional<Browser> browserFromUserAgent(const QString& userAgent) {
    JavaScriptContext context;
    const std::optional<QByteArray> script =
        Bundle::main().resource(QStringLiteral("ua-parser.min"), QStringLiteral("js"));
    // A missing script is only noted on standard output; the parser is still called, on the
    // context without it.
    if (!script) {
        std::fputs("error reading ua-parser.min\n", stdout);
        std::fflush(stdout);
    } else {
        (void)context.evaluate(QString::fromUtf8(*script), QStringLiteral("ua-parser.min.js"));
    }
    // Calls UAParser with the User-Agent as its argument and reads the browser.name property of
    // what it returns.
    const std::optional<QString> name = context.callForString(
        QStringLiteral("UAParser"), {userAgent}, {QStringLiteral("browser"), QStringLiteral("name")});
    if (!name)
        return std::nullopt;
    return browserFromRawValue(*name);
}

void openInBrowser(const QUrl& url, Browser browser) {
    switch (browser) {
    case Browser::Safari:
        BrowserOpener::shared().openWithSystem(url);
        return;
    case Browser::Chrome:
        OpenInChromeController().open(url);
        return;
    case Browser::Firefox:
        OpenInFirefoxController().open(url);
        return;
    }
}

} // namespace signet
