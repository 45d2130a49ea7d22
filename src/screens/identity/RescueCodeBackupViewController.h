#pragma once

#include "keeping/PersistedRescueCode.h"
#include "widgets/ZySQRLBaseUILabel.h"
#include "widgets/ZySQRLBaseViewController.h"

#include <optional>
#include <QPointer>

namespace signet {

// Shows the rescue code kept on this device, as stored, in a label its scene provides. Reading
// it may ask for the user's presence; nothing readable leaves the label empty.
class RescueCodeBackupViewController : public ZySQRLBaseViewController {
    Q_OBJECT
public:
    RescueCodeBackupViewController();
    ~RescueCodeBackupViewController() override;

    std::optional<PersistedRescueCode> rescueCode;
    // Connected by the scene that builds the screen; a missing label shows nothing.
    QPointer<ZySQRLBaseUILabel> rescuecodeLabel;

protected:
    void viewDidLoad() override;
};

} // namespace signet
