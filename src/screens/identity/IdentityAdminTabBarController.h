#pragma once

#include "identity/S4Identity.h"
#include "widgets/ZyTabBarController.h"

#include <optional>
#include <QPointer>
#include <QString>

namespace signet {

class AspectFitImageView;
class BackupIdentityAsPDF;
class BackupIdentityAsText;

// The identity-administration screen: four tabs over one identity, in the order options and
// password change, backup page, QR code and text. The identity is the default identity unless
// the creator sets another before the view loads. A change saved on the options tab is shown at
// once by the other three, and the backup files are written again for it.
class IdentityAdminTabBarController : public ZyTabBarController {
    Q_OBJECT
public:
    IdentityAdminTabBarController();
    ~IdentityAdminTabBarController() override;

    std::optional<S4Identity> identity;
    QPointer<AspectFitImageView> qrImageView;
    std::optional<QString> idText;

    // The QR code's side: three quarters of the smaller side of the primary screen.
    [[nodiscard]] static int qrImageSide();
    // The identity's password form, each byte one ISO Latin-1 character; absent without one.
    [[nodiscard]] static std::optional<QString>
    identityBytesAsText(const std::optional<S4Identity>& identity);

    // Shows the changed identity on every tab and rewrites the backup files.
    void identityChanged(const S4Identity& changed);

protected:
    void viewDidLoad() override;

private:
    void renderQRImage();
    void renderIdText();
    void buildTabs();

    QPointer<BackupIdentityAsText> textTab_;
    QPointer<BackupIdentityAsPDF> backupTab_;
};

} // namespace signet
