// The new-identity road: the onboarding pages and the rescue-code screen in their states.

#include "Gallery.h"

#include "platform/runtime/UserDefaults.h"
#include "screens/identity/NewRescueCodeView.h"
#include "screens/identity/NewRescueCodeViewController.h"
#include "screens/identity/NewRescueCodeViewModel.h"
#include "screens/identity/OnboardingSecurityLevelPageViewController.h"
#include "screens/identity/ZyOnboardingPageViewController.h"
#include "uikit/NavigationController.h"
#include "uikit/Window.h"

#include <QLineEdit>
#include <QTemporaryDir>

using namespace signet;

namespace {

const QString kCode = QStringLiteral("738204615592047183650921");

NavigationController& onboarding(Gallery& gallery) {
    auto pager = std::make_unique<ZyOnboardingPageViewController>(PageTransitionStyle::Scroll,
                                                                  PageNavigationOrientation::Horizontal);
    pager->pageStack.push_back(std::make_unique<OnboardingSecurityLevelPageViewController>());
    auto help = std::make_unique<ZyOnboardingPageViewPageViewController>();
    help->text =
        QStringLiteral("You can choose to create a new ID or you can import your ID from another device.  "
                       "You only need one SQRL ID for life so dont create another if you already have one");
    help->hasDismissButton = true;
    pager->pageStack.push_back(std::move(help));
    auto navigation = std::make_unique<NavigationController>(std::make_unique<ViewController>());
    NavigationController& stack = *navigation;
    gallery.window(std::move(navigation));
    stack.pushViewController(std::move(pager), false);
    return stack;
}

void renderOnboarding(Gallery& gallery) {
    NavigationController& stack = onboarding(gallery);
    gallery.save(QStringLiteral("newid-01-onboarding-security-level"));
    auto* pager = static_cast<ZyOnboardingPageViewController*>(stack.topViewController());
    pager->goToNextPage();
    pump(400);
    gallery.save(QStringLiteral("newid-02-onboarding-help"));
}

void renderRescueCode(Gallery& gallery) {
    Window& window = gallery.window(
        std::make_unique<NavigationController>(std::make_unique<NewRescueCodeViewController>()));
    auto* controller = static_cast<NewRescueCodeViewController*>(
        static_cast<NavigationController*>(window.rootViewController())->topViewController());
    NewRescueCodeModel& model = controller->viewModel()->model;
    model.rescueCode.string = kCode;
    controller->mainView()->updateViewfromViewModel();
    gallery.save(QStringLiteral("newid-03-rescue-code-shown"));

    // Asking for the code back, without making a block: the gallery only draws the states.
    model.type2 = S4Type2Record();
    controller->didTapValidateButton();
    QLineEdit* field = controller->mainView()->rescueCodeEntryTextfield();
    field->setFocus();
    field->insert(kCode.left(10));
    gallery.save(QStringLiteral("newid-04-rescue-code-typing"));
    field->insert(kCode.mid(10));
    gallery.save(QStringLiteral("newid-05-rescue-code-confirmed"));
}

void renderNewIdentity(Gallery& gallery) {
    QTemporaryDir dir;
    UserDefaults::setStandardForTesting(
        std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("g.ini"))));
    UserDefaults::standard().setValue(QStringLiteral("Onboarding.ConvenienceLevel"),
                                      QStringLiteral("Balanced"));
    renderOnboarding(gallery);
    renderRescueCode(gallery);
    UserDefaults::setStandardForTesting(nullptr);
}

const GallerySection section(QStringLiteral("newidentity"), renderNewIdentity);

} // namespace
