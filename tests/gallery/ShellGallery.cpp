// The application shell's states: the first screens, the no-network screen, the progress ring
// and the progress screen over a screen.

#include "Gallery.h"

#include "app/InitialVCChooser.h"
#include "app/NoNetworkViewController.h"
#include "app/ZyRootViewController.h"
#include "screens/ScreenScenes.h"
#include "shared/TkProgress.h"
#include "uikit/SceneRegistry.h"
#include "widgets/ProgressView.h"
#include "widgets/ProgressViewController.h"
#include "widgets/ZyProgressView.h"

#include <QVBoxLayout>

using namespace signet;

namespace {

class RingScreen : public ViewController {
public:
    explicit RingScreen(float fraction)
        : fraction_(fraction) {}

protected:
    void viewDidLoad() override {
        auto* layout = new QVBoxLayout(view());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* ring = new ZyProgressView;
        ring->setTotalTasks(1);
        ring->setActionLabelText(QStringLiteral("Verifying Password"));
        layout->addWidget(ring);
        ring->setProgress(fraction_);
    }

private:
    float fraction_;
};

void ensureScenes() {
    if (!SceneRegistry::hasScene(QStringLiteral("Main"), QStringLiteral("NoNetwork")))
        registerShellScenes();
    if (!SceneRegistry::hasScene(QStringLiteral("Main"), QStringLiteral("QRScannerViewController")))
        registerScreenScenes();
}

std::unique_ptr<ViewController> scene(const char* board, const char* name = nullptr) {
    return name ? SceneRegistry::instantiate(QLatin1String(board), QLatin1String(name))
                : SceneRegistry::instantiateInitial(QLatin1String(board));
}

const GallerySection shellSection(QStringLiteral("Shell"), [](Gallery& gallery) {
    ensureScenes();
    const std::pair<const char*, std::unique_ptr<ViewController> (*)()> firstScreens[] = {
        {"first-scanner",
         [] {
             return scene("Main", "QRScannerViewController");
         }},
        {"first-identity-type-chooser",
         [] {
             return scene("Main", "NewIDTypeChooserViewController");
         }},
        {"first-found-identity",
         [] {
             return scene("FoundIdentityOnInstall");
         }},
        {"first-authenticate",
         [] {
             return scene("Authenticate");
         }},
    };
    for (const auto& [name, make] : firstScreens) {
        gallery.window(std::make_unique<ZyRootViewController>(make()));
        gallery.save(QLatin1String(name));
    }

    Window& window =
        gallery.window(std::make_unique<ZyRootViewController>(scene("Main", "QRScannerViewController")));
    window.rootViewController()->present(scene("Main", "NoNetwork"), false);
    gallery.save(QStringLiteral("no-network"));

    for (const float fraction : {0.0f, 0.37f, 1.0f}) {
        gallery.window(std::make_unique<RingScreen>(fraction));
        gallery.save(QStringLiteral("progress-ring-%1").arg(qRound(fraction * 100)));
    }

    Window& covered =
        gallery.window(std::make_unique<ZyRootViewController>(scene("Main", "QRScannerViewController")));
    auto progress = std::make_unique<ProgressViewController>();
    const TkProgress::Ptr root = TkProgress::create(10);
    progress->rootProgress = root;
    covered.rootViewController()->present(std::move(progress), false);
    root->setCompletedUnitCount(4);
    gallery.save(QStringLiteral("progress-screen"));
});

} // namespace
