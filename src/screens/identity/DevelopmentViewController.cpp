/*
 * A developer screen with two buttons. One pushes a new identity-administration tab controller.
 * The other stores a test text through a keychain-backed biometric store, reads it back and prints
 * what comes back to standard output.
 */
#include "screens/identity/DevelopmentViewController.h"

#include "keeping/Client.h"
#include "keeping/ZyBiometricStore.h"
#include "platform/runtime/Bundle.h"
#include "screens/identity/IdentityAdminTabBarController.h"
#include "uikit/NavigationController.h"
#include "widgets/ZySQRLBaseUIButton.h"

#include <QVBoxLayout>

#include <cstdio>

namespace signet {

// Takes the shared client's insecure storage when the screen is constructed.
DevelopmentViewController::DevelopmentViewController()
    : insecureStorage(Client::shared().insecureStorage()) {}

bool DevelopmentViewController::isEnabled() {
    // qEnvironmentVariableIntValue gives 0 for an unset or non-numeric variable, so only the value
    // 1 turns the screen on.
    return qEnvironmentVariableIntValue(developerSwitch) == 1;
}

void DevelopmentViewController::viewDidLoad() {
    // Deliberately not the base class's: the screen is only a pair of buttons.
    auto* layout = new QVBoxLayout(view());
    auto* backup = new ZySQRLBaseUIButton;
    backup->setObjectName(QStringLiteral("showbackup"));
    backup->setTitle(QStringLiteral("Identity administration"));
    connect(backup, &QAbstractButton::clicked, this, &DevelopmentViewController::showbackup);
    auto* keychain = new ZySQRLBaseUIButton;
    keychain->setObjectName(QStringLiteral("abutton"));
    keychain->setTitle(QStringLiteral("Keychain store and read"));
    // The button does not use the returned text.
    connect(keychain, &QAbstractButton::clicked, this, [this] { (void)abutton(); });
    layout->addStretch();
    layout->addWidget(backup);
    layout->addWidget(keychain);
    layout->addStretch();
}

void DevelopmentViewController::showbackup() {
    // Nothing happens when the screen is not inside a navigation controller.
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(std::make_unique<IdentityAdminTabBarController>(), true);
}

std::optional<QString> DevelopmentViewController::abutton() {
    const QString service = Bundle::main().identifier();
    // The bundle identifier names the keychain service; without it, nothing is stored or read.
    if (service.isEmpty())
        return std::nullopt;
    const QString account = QString::fromLatin1(testAccountName);
    ZyBiometricStore writer(service, account, KeychainItemStore(service));
    (void)writer.store(QString::fromLatin1(testText));
    // A second store instance reads back what the first one wrote.
    ZyBiometricStore reader(service, account, KeychainItemStore(service));
    const std::optional<QString> text = reader.read();
    if (text) {
        std::printf("%s\n", qPrintable(*text));
        // Flushed so the text appears at once, even when standard output is piped.
        std::fflush(stdout);
    }
    return text;
}

} // namespace signet
