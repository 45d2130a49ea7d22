/*
 * Answers and acts through the shared browser opener: Chrome's installation check, and a launch
 * that does nothing without it.
 */
#include "protocol/OpenInChromeController.h"

#include "platform/desktop/BrowserOpener.h"

namespace signet {

bool OpenInChromeController::isCallbackAvailable() const {
    return BrowserOpener::shared().isInstalled(BrowserProgram::Chrome);
}

void OpenInChromeController::open(const QUrl& url) const {
    BrowserOpener::shared().launchIfInstalled(BrowserProgram::Chrome, url);
}

} // namespace signet
