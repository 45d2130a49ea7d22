#include "app/NoNetworkViewController.h"

#include "keeping/Client.h"
#include "screens/SceneNames.h"
#include "uikit/SceneRegistry.h"
#include "widgets/Theme.h"
#include "widgets/ZySQRLBaseUILabel.h"

#include <QVBoxLayout>

namespace signet {

NoNetworkViewController::NoNetworkViewController()
    : insecureStorage_(Client::shared().insecureStorage()) {}

void NoNetworkViewController::viewDidLoad() {
    ZyBaseViewController::viewDidLoad();
    auto* layout = new QVBoxLayout(view());
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch();
    layout->addWidget(stackView());
    layout->addStretch();
    auto* title = new ZySQRLBaseUILabel;
    title->setObjectName(QStringLiteral("noNetworkTitle"));
    title->setText(tr("No Network"));
    title->setAlignment(Qt::AlignCenter);
    auto* detail = new ZySQRLBaseUILabel;
    detail->setObjectName(QStringLiteral("noNetworkDetail"));
    detail->setText(tr("Signet needs a network connection to sign you in. This screen goes away by "
                       "itself when the network is back."));
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    stackView()->addArrangedSubview(title);
    stackView()->addArrangedSubview(detail);
}

void registerShellScenes() {
    SceneRegistry::registerScene(QLatin1String(SceneNames::mainBoard), QLatin1String(SceneNames::noNetwork),
                                 [] { return std::make_unique<NoNetworkViewController>(); });
}

} // namespace signet
