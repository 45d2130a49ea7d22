#include "platform/desktop/BrowserOpener.h"

#include "platform/desktop/SystemBrowserOpener.h"
#include "platform/runtime/SharedInstance_p.h"

namespace signet {

namespace {

SharedInstance<BrowserOpener>& installed() {
    static SharedInstance<BrowserOpener> opener;
    return opener;
}

} // namespace

BrowserOpener& BrowserOpener::shared() {
    return *installed().get<SystemBrowserOpener>();
}

void BrowserOpener::setSharedForTesting(std::shared_ptr<BrowserOpener> opener) {
    installed().set(std::move(opener));
}

bool BrowserOpener::isWebAddress(const QUrl& url) {
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

void BrowserOpener::launchIfInstalled(BrowserProgram program, const QUrl& url) {
    if (!isInstalled(program) || !isWebAddress(url))
        return;
    (void)launch(program, url);
}

} // namespace signet
