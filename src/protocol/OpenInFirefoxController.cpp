/*
 * Answers and acts through the shared browser opener: Firefox's installation check, and a launch
 * that does nothing without it.
 */
#include "protocol/OpenInFirefoxController.h"

#include "platform/desktop/BrowserOpener.h"

namespace signet {

bool OpenInFirefoxController::isFirefoxInstalled() const {
    return BrowserOpener::shared().isInstalled(BrowserProgram::Firefox);
}

void OpenInFirefoxController::open(const QUrl& url) const {
    BrowserOpener::shared().launchIfInstalled(BrowserProgram::Firefox, url);
}

} // namespace signet
