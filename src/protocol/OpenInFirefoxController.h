#pragma once

#include <QUrl>

namespace signet {

// Hands an address to Firefox by starting the browser program with it.
class OpenInFirefoxController {
public:
    [[nodiscard]] bool isFirefoxInstalled() const;
    // Only addresses whose scheme is exactly http or https; nothing happens without the program.
    void open(const QUrl& url) const;
};

} // namespace signet
