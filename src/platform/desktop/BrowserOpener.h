#pragma once

#include <memory>
#include <optional>
#include <QUrl>
#include <vector>

namespace signet {

// The browsers that are started by their own program rather than through the system's open.
enum class BrowserProgram { Chrome, Firefox };

// Hands addresses to the system's open operation or to a browser program. Only http and https
// addresses are handed on; the others are dropped.
class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;

    // The process-wide opener, as registered in the container (the system's in the application).
    [[nodiscard]] static BrowserOpener& shared();

    [[nodiscard]] static bool isWebAddress(const QUrl& url);

    virtual void openWithSystem(const QUrl& url) = 0;
    [[nodiscard]] virtual bool isInstalled(BrowserProgram program) const = 0;
    // Starts the program with the address as its one argument, no shell; false when it could
    // not be started.
    virtual bool launch(BrowserProgram program, const QUrl& url) = 0;
    // Starts the program with the address when the program is installed and the address is a web
    // address; does nothing otherwise.
    void launchIfInstalled(BrowserProgram program, const QUrl& url);
};

} // namespace signet
