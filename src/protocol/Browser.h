#pragma once

#include <optional>
#include <QString>
#include <QUrl>

namespace signet {

// The browser that made a hand-off request, named by its User-Agent.
enum class Browser { Safari, Chrome, Firefox };

// "Mobile Safari", "Chrome", "Firefox".
[[nodiscard]] QString rawValue(Browser browser);
// "Safari", "Chrome", "Firefox".
[[nodiscard]] QString caseName(Browser browser);
// Never fails: "Chrome" and "Firefox" name those, every other text names Safari.
[[nodiscard]] Browser browserFromRawValue(const QString& rawValue);
// Runs the User-Agent parser script in a fresh JavaScript context, the text passed as a value.
// Absent when the parser names no browser.
[[nodiscard]] std::optional<Browser> browserFromUserAgent(const QString& userAgent);
// Hands a web address to that browser: Safari through the system's open, Chrome and Firefox by
// starting their programs. Runs on the main thread.
void openInBrowser(const QUrl& url, Browser browser);

} // namespace signet
