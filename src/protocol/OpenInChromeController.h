#pragma once

#include <QUrl>

namespace signet {

// Hands an address to Chrome or Chromium by starting the browser program with it.
class OpenInChromeController {
public:
    // The browser program is installed.
    [[nodiscard]] bool isCallbackAvailable() const;
    // Only http and https addresses are handed on; nothing happens without the program.
    void open(const QUrl& url) const;
};

} // namespace signet
