/*
 * Records opens instead of starting anything, with the real opener's rules: only web addresses
 * pass, and a launch needs its program marked installed by the public flags.
 */
#include "platform/desktop/FakeBrowserOpener.h"

namespace signet {

void FakeBrowserOpener::openWithSystem(const QUrl& url) {
    if (isWebAddress(url))
        opened_.push_back({std::nullopt, url});
}

bool FakeBrowserOpener::isInstalled(BrowserProgram program) const {
    return program == BrowserProgram::Chrome ? chromeInstalled : firefoxInstalled;
}

bool FakeBrowserOpener::launch(BrowserProgram program, const QUrl& url) {
    if (!isWebAddress(url) || !isInstalled(program))
        return false;
    opened_.push_back({program, url});
    return true;
}

// A copy of every accepted open, in call order.
std::vector<FakeBrowserOpener::Opened> FakeBrowserOpener::opened() const {
    return opened_;
}

} // namespace signet
