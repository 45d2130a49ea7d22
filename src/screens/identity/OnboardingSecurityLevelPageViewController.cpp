#include "screens/identity/OnboardingSecurityLevelPageViewController.h"

#include "platform/runtime/Bundle.h"
#include "screens/identity/Onboarding.h"
#include "screens/identity/OnboardingLayout_p.h"
#include "uikit/NavigationController.h"
#include "widgets/TextImage.h"
#include "widgets/Theme.h"
#include "widgets/ZySQRLUISlider.h"
#include "widgets/ZyTextView.h"

#include <cmath>

namespace signet {

namespace {

const QString kSecurityText = QStringLiteral(
    "There is always a tradoff between security and convenience.  SQRL treats all identites the same but you "
    "need to decide how quickly you want to get up and running");

std::optional<ConvenienceLevel> storedConvenienceLevel() {
    const std::optional<QString> stored = Onboarding::string(Onboarding::StringDefaultKey::ConvenienceLevel);
    return stored ? convenienceLevelFromRawValue(*stored) : std::nullopt;
}

} // namespace

OnboardingSecurityLevelPageViewController::OnboardingSecurityLevelPageViewController()
    : convenienceLevel_(storedConvenienceLevel()) {}

void OnboardingSecurityLevelPageViewController::viewDidLoad() {
    text = Bundle::main().localizedString(kSecurityText);
    ZyOnboardingPageViewPageViewController::viewDidLoad();
    buildSecurityControls();
}

void OnboardingSecurityLevelPageViewController::buildSecurityControls() {
    if (NavigationController* navigation = navigationController())
        applyStyle(navigation->navigationBar(), navigationBarStyle());

    auto* disposition = new ZyTextView;
    disposition->setObjectName(QStringLiteral("disposition"));
    restyleOnboardingTextView(*disposition);
    stackView()->addArrangedSubview(disposition);
    disposition_ = disposition;

    auto* slider = new ZySQRLUISlider;
    slider->setObjectName(QStringLiteral("securitySlider"));
    slider->setMinimumValue(1.0F);
    slider->setMaximumValue(3.0F);
    slider->setMinimumValueImage(renderTextImage(QStringLiteral("\U0001F5D1\uFE0F"), 30));
    slider->setMaximumValueImage(renderTextImage(QStringLiteral("\U0001F512"), 30));
    // No stored level: the thumb starts in the middle, and nothing is written until it moves.
    slider->setValue(convenienceLevel_ ? sliderPosition(*convenienceLevel_) : 2.0F);
    connect(slider, &Slider::valueChanged, this, [this, slider] { sliderValueDidChange(*slider); });
    stackView()->addArrangedSubview(slider);
    slider_ = slider;

    constrainStackView();
    updateDisposition();
}

void OnboardingSecurityLevelPageViewController::updateDisposition() {
    if (!disposition_)
        return;
    const QString level = convenienceLevel_ ? dispositionText(*convenienceLevel_) : QString();
    disposition_->setText(Bundle::main().localizedString(QStringLiteral("My ID is: ")) + level);
}

void OnboardingSecurityLevelPageViewController::sliderValueDidChange(ZySQRLUISlider& sender) {
    const float position = std::round(sender.value());
    sender.setValue(position);
    setConvenienceLevel(convenienceLevelAtPosition(position));
}

void OnboardingSecurityLevelPageViewController::setConvenienceLevel(std::optional<ConvenienceLevel> level) {
    const std::optional<ConvenienceLevel> previous = convenienceLevel_;
    convenienceLevel_ = level;
    if (!level || previous == level)
        return;
    Onboarding::setString(rawValue(*level), Onboarding::StringDefaultKey::ConvenienceLevel);
    updateDisposition();
}

} // namespace signet
