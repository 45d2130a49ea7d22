/*
 * The onboarding page with a three-position slider between convenience and security. The stored
 * level is read when the page is made. After the base loads, the page adds a text naming the level
 * and the slider. A moved slider snaps to the nearest whole position and maps that to a level.
 * Only a valid level that differs from the current one is written back to the preferences and
 * shown.
 */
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

// Where the slider stands and what the page names while no valid level is stored.
constexpr ConvenienceLevel kUnstoredLevel = ConvenienceLevel::Balanced;

// A missing stored string gives no level, as does any string that convenienceLevelFromRawValue
// does not accept.
std::optional<ConvenienceLevel> storedConvenienceLevel() {
    const std::optional<QString> stored = Onboarding::string(Onboarding::StringDefaultKey::ConvenienceLevel);
    return stored ? convenienceLevelFromRawValue(*stored) : std::nullopt;
}

} // namespace

OnboardingSecurityLevelPageViewController::OnboardingSecurityLevelPageViewController()
    : convenienceLevel_(storedConvenienceLevel()) {}

void OnboardingSecurityLevelPageViewController::viewDidLoad() {
    // Set before calling the base, so the text is in place while the base loads.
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
    // Three positions, 1 to 3, and a key press moves exactly one.
    slider->setMinimumValue(1.0F);
    slider->setMaximumValue(3.0F);
    slider->setKeyboardStep(1.0F);
    slider->setMinimumValueImage(renderTextImage(QStringLiteral("\U0001F5D1\uFE0F"), 30));
    slider->setMaximumValueImage(renderTextImage(QStringLiteral("\U0001F512"), 30));
    // No stored level: the thumb starts in the middle, and nothing is written until it moves.
    slider->setValue(sliderPosition(convenienceLevel_.value_or(kUnstoredLevel)));
    // The lambda captures the slider pointer, so the handler always acts on this slider.
    connect(slider, &Slider::valueChanged, this, [this, slider] { sliderValueDidChange(*slider); });
    stackView()->addArrangedSubview(slider);
    slider_ = slider;

    constrainStackView();
    updateDisposition();
}

void OnboardingSecurityLevelPageViewController::updateDisposition() {
    if (!disposition_)
        return;
    // The level the slider shows, also before one is stored.
    const QString level = dispositionText(convenienceLevel_.value_or(kUnstoredLevel));
    disposition_->setText(Bundle::main().localizedString(QStringLiteral("My ID is: ")) + level);
}

void OnboardingSecurityLevelPageViewController::sliderValueDidChange(ZySQRLUISlider& sender) {
    // std::round rounds halves away from zero, so 1.4 gives 1 and 2.5 gives 3.
    const float position = std::round(sender.value());
    sender.setValue(position);
    setConvenienceLevel(convenienceLevelAtPosition(position));
}

void OnboardingSecurityLevelPageViewController::setConvenienceLevel(std::optional<ConvenienceLevel> level) {
    // The new value is stored even when it is none. So stored Balanced, then none, then Balanced
    // again writes Balanced, because the previous value is then none.
    const std::optional<ConvenienceLevel> previous = convenienceLevel_;
    convenienceLevel_ = level;
    // With no level, the disposition keeps its last text.
    if (!level || previous == level)
        return;
    Onboarding::setString(rawValue(*level), Onboarding::StringDefaultKey::ConvenienceLevel);
    updateDisposition();
}

} // namespace signet
