#include "shared/ProcessConstants.h"

namespace signet {

const QUrl& registerPageURL() {
    static const QUrl url = [] {
        QUrl made(QStringLiteral("https://" SIGNET_REGISTER_PAGE_HOST "/register/"), QUrl::StrictMode);
        // The address is fixed at build time; a host that does not form a URL is a build mistake.
        Q_ASSERT(made.isValid() && !made.host().isEmpty());
        return made;
    }();
    return url;
}

bool isPad() {
    static const bool pad = false;
    return pad;
}

} // namespace signet
