#pragma once

#include "screens/identity/ConvenienceLevel.h"
#include "screens/identity/ZyOnboardingPageViewPageViewController.h"
#include "widgets/ZySQRLUISlider.h"
#include "widgets/ZyTextView.h"

#include <optional>
#include <QPointer>

namespace signet {

// The onboarding page with the three-position slider between convenience and security. The
// level is read from the user defaults when the page is made and written back only when the user
// moves the slider to another position.
class OnboardingSecurityLevelPageViewController : public ZyOnboardingPageViewPageViewController {
    Q_OBJECT
public:
    OnboardingSecurityLevelPageViewController();

    [[nodiscard]] std::optional<ConvenienceLevel> convenienceLevel() const { return convenienceLevel_; }
    // Writes a changed level to the user defaults and shows it; none changes nothing.
    void setConvenienceLevel(std::optional<ConvenienceLevel> level);

    [[nodiscard]] ZyTextView* disposition() const { return disposition_.data(); }
    [[nodiscard]] ZySQRLUISlider* slider() const { return slider_.data(); }

    // The slider's action on release: the thumb snaps to the nearest position.
    void sliderValueDidChange(ZySQRLUISlider& sender);

protected:
    void viewDidLoad() override;
    virtual void buildSecurityControls();
    virtual void updateDisposition();

private:
    QPointer<ZyTextView> disposition_;
    QPointer<ZySQRLUISlider> slider_;
    std::optional<ConvenienceLevel> convenienceLevel_;
};

} // namespace signet
