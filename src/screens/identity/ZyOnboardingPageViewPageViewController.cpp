/*
 * Builds one onboarding page in the base controller's stack view: a centred image, a styled text
 * and, when hasDismissButton is set, a button wired to dismissMe. The properties are read only
 * once, when the view loads, so changing them afterwards does not update what is shown.
 */
#include "screens/identity/ZyOnboardingPageViewPageViewController.h"

#include "screens/identity/OnboardingLayout_p.h"
#include "uikit/NavigationController.h"
#include "uikit/ViewStyle.h"
#include "widgets/ImageAsset.h"
#include "widgets/Theme.h"
#include "widgets/ZySQRLBaseUIButton.h"
#include "widgets/ZyTextView.h"

#include <QLabel>

namespace signet {

ZyOnboardingPageViewPageViewController::ZyOnboardingPageViewPageViewController()
    : image(imageAsset(QStringLiteral("questionmark"))) {}

void ZyOnboardingPageViewPageViewController::viewDidLoad() {
    ZyBaseViewController::viewDidLoad();
    setBackgroundColor(*view(), themePrimaryColor());
    stackView()->addArrangedSubview(makeCentredImageView(image));

    auto* textView = new ZyTextView;
    textView->setObjectName(QStringLiteral("textView"));
    restyleOnboardingTextView(*textView);
    textView->setText(text);
    stackView()->addArrangedSubview(textView);

    if (hasDismissButton) {
        auto* button = new ZySQRLBaseUIButton;
        button->setObjectName(QStringLiteral("dismissButton"));
        button->setTitle(dismissButtonText);
        connect(button, &Button::clicked, this, &ZyOnboardingPageViewPageViewController::dismissMe);
        stackView()->addArrangedSubview(button);
    }
    // This runs last, after every subview is in the stack; a subclass can override
    // constrainStackView to place the stack differently.
    constrainStackView();
}

void ZyOnboardingPageViewPageViewController::constrainStackView() {
    pinStackViewToBottom(*view(), *stackView(), 0);
}

void ZyOnboardingPageViewPageViewController::dismissMe() {
    // Without a navigation controller the button does nothing.
    if (NavigationController* navigation = navigationController())
        navigation->popViewController(true);
}

} // namespace signet
