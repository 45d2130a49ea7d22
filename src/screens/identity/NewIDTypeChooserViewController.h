#pragma once

#include "widgets/ZySQRLBaseViewController.h"

#include <memory>

namespace signet {

class NewIDCoordinator;

// The first screen of a device without a stored identity: import one from a QR code, above
// generating a new one. The first time it is shown on an installation it also pushes the help
// pager. It hides its navigation bar while it is shown.
class NewIDTypeChooserViewController : public ZySQRLBaseViewController {
    Q_OBJECT
public:
    NewIDTypeChooserViewController();
    ~NewIDTypeChooserViewController() override;

    // The generate road's coordinator, made anew by every generate tap.
    std::shared_ptr<NewIDCoordinator> coordinator;

    void doScan();
    void doGenerate();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    virtual void pinStackView();
    virtual void addGenerateButton();
    virtual void showHelpOnce();

private:
    void addImportButton();
};

} // namespace signet
