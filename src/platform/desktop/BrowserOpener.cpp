/*
 * Resolves the shared opener from the global resolver and launches a program only when it is
 * installed and the URL is an absolute http or https address with a host.
 */
#include "platform/desktop/BrowserOpener.h"

#include "platform/runtime/Resolver.h"

namespace signet {

BrowserOpener& BrowserOpener::shared() {
    return *Resolver::resolveGlobal<std::shared_ptr<BrowserOpener>>();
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
