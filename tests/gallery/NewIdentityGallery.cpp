// The new-identity road: chooser, onboarding pages, rescue-code screen in its states, password screen at
// each score, done screen and found-identity screen.

#include "Gallery.h"

#include "platform/runtime/UserDefaults.h"
#include "screens/identity/DidCreateNewIDViewController.h"
#include "screens/identity/FoundIdentityOnInstallViewController.h"
#include "screens/identity/NewIDTypeChooserViewController.h"
#include "screens/identity/NewRescueCodeView.h"
#include "screens/identity/NewRescueCodeViewController.h"
#include "screens/identity/NewRescueCodeViewModel.h"
#include "screens/identity/Onboarding.h"
#include "screens/identity/OnboardingSecurityLevelPageViewController.h"
#include "screens/identity/SetIDPasswordView.h"
#include "screens/identity/SetIDPasswordViewController.h"
#include "screens/identity/SetIDPasswordViewModel.h"
#include "screens/identity/ZyOnboardingPageViewController.h"
#include "uikit/NavigationController.h"
#include "uikit/Window.h"
#include "widgets/ImageAsset.h"

#include <QLineEdit>
#include <QTemporaryDir>

using namespace signet;

namespace {

// The same code is shown on the rescue-code screen and typed back into it.
const QString kCode = QStringLiteral("738204615592047183650921");

// The pager holds two pages: the security-level page and a help page with an image, text and a
// dismiss button. It is pushed without animation over a blank root controller. The returned
// reference belongs to the gallery's window and is valid only until the next gallery.window call.
NavigationController& onboarding(Gallery& gallery) {
    auto pager = std::make_unique<ZyOnboardingPageViewController>(PageTransitionStyle::Scroll,
                                                                  PageNavigationOrientation::Horizontal);
    pager->pageStack.push_back(std::make_unique<OnboardingSecurityLevelPageViewController>());
    auto help = std::make_unique<ZyOnboardingPageViewPageViewController>();
    help->image = imageAsset(QStringLiteral("eye"));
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
    // The cast holds because onboarding pushed the pager last.
    auto* pager = static_cast<ZyOnboardingPageViewController*>(stack.topViewController());
    // After moving to the next page, a 400 ms pump lets the scroll finish before the help page is
    // saved.
    pager->goToNextPage();
    pump(400);
    gallery.save(QStringLiteral("newid-02-onboarding-help"));
}

void renderRescueCode(Gallery& gallery) {
    Window& window = gallery.window(
        std::make_unique<NavigationController>(std::make_unique<NewRescueCodeViewController>()));
    // The window's root is the navigation controller built just above, and the rescue-code screen
    // is its only controller.
    auto* controller = static_cast<NewRescueCodeViewController*>(
        static_cast<NavigationController*>(window.rootViewController())->topViewController());
    NewRescueCodeModel& model = controller->viewModel()->model;
    // The code is written into the model and the view is refreshed from it by hand, so the first
    // shot shows this code.
    model.rescueCode.string = kCode;
    controller->mainView()->updateViewfromViewModel();
    gallery.save(QStringLiteral("newid-03-rescue-code-shown"));

    // Asking for the code back, without making a block: the gallery only draws the states.
    model.type2 = S4Type2Record();
    controller->didTapValidateButton();
    // The code is typed in two parts: ten characters for the typing shot, then the rest for the
    // confirmed shot.
    QLineEdit* field = controller->mainView()->rescueCodeEntryTextfield();
    field->setFocus();
    field->insert(kCode.left(10));
    gallery.save(QStringLiteral("newid-04-rescue-code-typing"));
    field->insert(kCode.mid(10));
    gallery.save(QStringLiteral("newid-05-rescue-code-confirmed"));
}

// The screen's address is taken before ownership moves into the navigation controller. It stays
// valid only until the next gallery.window call.
template <class Screen> Screen& show(Gallery& gallery, std::unique_ptr<Screen> screen) {
    Screen& shown = *screen;
    gallery.window(std::make_unique<NavigationController>(std::move(screen)));
    return shown;
}

SetIDPasswordViewController& passwordScreen(Gallery& gallery) {
    auto screen = std::make_unique<SetIDPasswordViewController>();
    // Each call starts from an empty model, so no state carries over between shots.
    screen->viewModel = std::make_shared<SetIDPasswordViewModel>(SetIDPasswordModel{});
    return show(gallery, std::move(screen));
}

void renderPasswordScreen(Gallery& gallery) {
    const std::pair<const char*, const char*> passwords[] = {
        {"", "newid-06-password-empty"},
        {"password", "newid-07-password-score-0"},
        {"kitten42", "newid-08-password-score-1"},
        {"purple-tuna", "newid-09-password-score-2"},
        {"zebra quilt", "newid-10-password-score-3"},
        {"correct horse battery staple", "newid-11-password-score-4-confirmed"},
    };
    // Each entry gets a fresh screen, and both password fields receive the same text.
    // storeFieldText is given the model field that matches the text field, found by comparing
    // pointers. The first entry leaves both fields empty.
    for (const auto& [text, name] : passwords) {
        SetIDPasswordViewController& shown = passwordScreen(gallery);
        for (QLineEdit* field :
             {shown.mainView()->passwordPromptTextField1(), shown.mainView()->passwordPromptTextField2()}) {
            field->setText(QString::fromLatin1(text));
            shown.viewModel->storeFieldText(field == shown.mainView()->passwordPromptTextField1()
                                                ? shown.viewModel->model.password1
                                                : shown.viewModel->model.password2,
                                            *field);
        }
        gallery.save(QString::fromLatin1(name));
    }
    // Tabbed into, the empty handle field keeps its hint.
    passwordScreen(gallery).mainView()->usernamePromptTextField()->setFocus(Qt::TabFocusReason);
    gallery.save(QStringLiteral("newid-06a-password-handle-focused"));
}

void renderNewIdentity(Gallery& gallery) {
    // The settings file lives in a temporary directory for this section. The standard settings are
    // reset to nullptr at the end, before dir is destroyed.
    QTemporaryDir dir;
    UserDefaults::setStandardForTesting(
        std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("g.ini"))));
    // A first launch: no convenience level stored yet.
    Onboarding::set(true, Onboarding::BoolDefaultKey::NewIDTypeChooserViewControllerHelp);
    // The chooser is shown only after the help flag is stored, so its shot reflects that setting.
    show(gallery, std::make_unique<NewIDTypeChooserViewController>());
    gallery.save(QStringLiteral("newid-00-chooser"));
    renderOnboarding(gallery);
    renderRescueCode(gallery);
    renderPasswordScreen(gallery);
    show(gallery, std::make_unique<DidCreateNewIDViewController>());
    gallery.save(QStringLiteral("newid-12-done"));
    show(gallery, std::make_unique<FoundIdentityOnInstallViewController>());
    gallery.save(QStringLiteral("newid-13-found-identity"));
    UserDefaults::setStandardForTesting(nullptr);
}

// The section registers as "newidentity", which sorts after "app" and before "scanner".
const GallerySection section(QStringLiteral("newidentity"), renderNewIdentity);

} // namespace
