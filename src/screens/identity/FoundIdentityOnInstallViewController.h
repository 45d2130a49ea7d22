#pragma once

#include "widgets/ZySQRLBaseViewController.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QString>

namespace signet {

// The found-identity screen has no state of its own.
struct FoundIdentityOnInstallModel {};

// Shown on a first launch that finds identities already stored: go on with them ("Yes") or
// delete them all after a confirmation. Either way the first screen for the new state follows.
class FoundIdentityOnInstallViewController : public ZySQRLBaseViewController {
    Q_OBJECT
public:
    FoundIdentityOnInstallViewController();
    ~FoundIdentityOnInstallViewController() override;

    FoundIdentityOnInstallModel model;
    QImage image;
    QString text;
    QString dismissButtonText;
    bool hasDismissButton = true;

    [[nodiscard]] QLabel* imageView() const { return imageView_.data(); }

    // Asks whether to delete; "BackupYourID", the default and the Escape answer, keeps them.
    void deleteMe();
    void dismissMe();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void deleteConfirmed();
    void showFirstScreen();
    void sizeImageToView();

    QPointer<QLabel> imageView_;
    int imageSide_ = -1;
};

} // namespace signet
