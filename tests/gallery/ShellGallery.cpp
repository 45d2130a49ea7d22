// The application shell's states: the first screens, the network screens, the progress ring and
// the progress screen over a screen.

#include "Gallery.h"

#include "app/InitialVCChooser.h"
#include "app/NoNetworkViewController.h"
#include "app/ZyRootViewController.h"
#include "platform/runtime/NotificationCenter.h"
#include "protocol/AuthenticateModel.h"
#include "protocol/SQRLWebserver.h"
#include "protocol/TransactionStructure.h"
#include "protocol/URLComponents.h"
#include "screens/ScreenScenes.h"
#include "screens/signin/SignInScreen.h"
#include "shared/TkProgress.h"
#include "uikit/SceneRegistry.h"
#include "widgets/ProgressView.h"
#include "widgets/ProgressViewController.h"
#include "widgets/ZyProgressView.h"

#include <QVBoxLayout>

using namespace signet;

namespace {

// A screen showing only a progress ring at a fixed fraction. The ring has a single task and a
// fixed action label, so the ring can be drawn at any chosen point.
class RingScreen : public ViewController {
public:
    explicit RingScreen(float fraction)
        : fraction_(fraction) {}

protected:
    // The ring fills the view with no margins. Its progress is set last, once it has its task
    // count and label and sits in the layout.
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

// Each set of scenes is registered only when one of its known scenes is missing, so building the
// section again does not register either set twice.
void ensureScenes() {
    if (!SceneRegistry::hasScene(QStringLiteral("Main"), QStringLiteral("NoNetwork")))
        registerShellScenes();
    if (!SceneRegistry::hasScene(QStringLiteral("Main"), QStringLiteral("QRScannerViewController")))
        registerScreenScenes();
}

// With a name, the named scene is built from the board; with none, the board's initial scene is
// built. For example, `scene("Authenticate")` gives that board's first screen.
std::unique_ptr<ViewController> scene(const char* board, const char* name = nullptr) {
    return name ? SceneRegistry::instantiate(QLatin1String(board), QLatin1String(name))
                : SceneRegistry::instantiateInitial(QLatin1String(board));
}

// The sign-in screen as a link opens it: with its login, whose loopback server the gallery stops.
std::unique_ptr<ViewController> withLogin(std::unique_ptr<ViewController> screen) {
    // Any screen other than a sign-in screen passes through unchanged. A sign-in screen gets a
    // model for a fixed link, and that model's server, if it has one, is stopped before the model
    // is handed over.
    if (auto* signIn = dynamic_cast<SignInScreen*>(screen.get())) {
        const QString link = QStringLiteral("sqrl://example.com/sqrl?nut=0123456789abcdef");
        auto model = AuthenticateModel::make(TransactionStructure(link, true),
                                             NotificationCenter::defaultCenter(), signIn->modelDelegate());
        if (SQRLWebserver* server = model->SQRLWWW())
            server->stop();
        signIn->setModel(std::move(model));
    }
    return screen;
}

const GallerySection shellSection(QStringLiteral("Shell"), [](Gallery& gallery) {
    ensureScenes();
    // The lambdas capture nothing, so each converts to the plain function pointer this table
    // holds. Each is paired with the name of its saved picture.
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
             return withLogin(scene("Authenticate"));
         }},
    };
    for (const auto& [name, make] : firstScreens) {
        // Each first screen is shown in its own window inside a root container, then saved under
        // its table name.
        gallery.window(std::make_unique<ZyRootViewController>(make()));
        gallery.save(QLatin1String(name));
    }

    Window& window =
        gallery.window(std::make_unique<ZyRootViewController>(scene("Main", "QRScannerViewController")));
    // The no-network screen is presented over the scanner without animation, so the saved picture
    // already shows it in place.
    window.rootViewController()->present(scene("Main", "NoNetwork"), false);
    gallery.save(QStringLiteral("no-network"));
    // What the network manager makes the whole window show while the network is there.
    for (const char* name : {"OnWifi", "OnCellular"}) {
        // These screens are the window's root themselves, with no root container around them. The
        // pictures are named "network-OnWifi" and "network-OnCellular".
        gallery.window(scene("Main", name));
        gallery.save(QStringLiteral("network-") + QLatin1String(name));
    }

    for (const float fraction : {0.0f, 0.37f, 1.0f}) {
        gallery.window(std::make_unique<RingScreen>(fraction));
        // The percentage in the name is rounded, so 0.37 gives "progress-ring-37" and 1.0 gives
        // "progress-ring-100".
        gallery.save(QStringLiteral("progress-ring-%1").arg(qRound(fraction * 100)));
    }

    Window& covered =
        gallery.window(std::make_unique<ZyRootViewController>(scene("Main", "QRScannerViewController")));
    auto progress = std::make_unique<ProgressViewController>();
    // The root progress has ten units and is attached before the screen is presented. The four
    // units completed afterwards put it at four tenths.
    const TkProgress::Ptr root = TkProgress::create(10);
    progress->rootProgress = root;
    covered.rootViewController()->present(std::move(progress), false);
    root->setCompletedUnitCount(4);
    // The bar moves there smoothly.
    pump(400);
    gallery.save(QStringLiteral("progress-screen"));
});

} // namespace
