#include "screens/identity/NewIDTypeChooserViewController.h"

namespace signet {

NewIDTypeChooserViewController::NewIDTypeChooserViewController() = default;

void NewIDTypeChooserViewController::viewDidLoad() {
    ZySQRLBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("New Identity"));
}

} // namespace signet
