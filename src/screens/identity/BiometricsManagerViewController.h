#pragma once

#include "keeping/BiometricsManager.h"
#include "screens/identity/AspectFitImageView.h"
#include "uikit/Button.h"
#include "uikit/ViewController.h"
#include "widgets/Switch.h"

#include <memory>
#include <QLabel>
#include <QPointer>

namespace signet {

class BiometricsManagerDelegateProtocol;
class UserPresence;

// Asks whether biometric unlock should be used: the device's kind of check, its picture and a
// switch bound to the user's preference. It leaves at once on a device that cannot check, or when
// the user was prompted before.
class BiometricsManagerViewController : public ViewController {
    Q_OBJECT
public:
    // An absent presence authority means the process-wide one.
    explicit BiometricsManagerViewController(std::shared_ptr<UserPresence> presence = {});
    ~BiometricsManagerViewController() override;

    std::shared_ptr<BiometricsManagerDelegateProtocol> delegate;
    BiometricsManager model;

    [[nodiscard]] Button* dismissButton() const { return dismissButton_.data(); }
    [[nodiscard]] QLabel* promptLabel() const { return promptLabel_.data(); }
    [[nodiscard]] AspectFitImageView* biometryTypeImageView() const { return biometryTypeImageView_.data(); }
    [[nodiscard]] Switch* biometricsToggle() const { return biometricsToggle_.data(); }

    void switchHasChanged();
    void dismissme();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void refresh();
    [[nodiscard]] UserPresence& presence();

    std::shared_ptr<UserPresence> presence_;
    QPointer<Button> dismissButton_;
    QPointer<QLabel> promptLabel_;
    QPointer<AspectFitImageView> biometryTypeImageView_;
    QPointer<Switch> biometricsToggle_;
};

} // namespace signet
