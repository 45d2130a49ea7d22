// The tip jar: its products from a scripted store (one-time tips and a monthly subscription), the
// empty form before the store answers, and the disabled view of a device without payments.

#include "Gallery.h"

#include "platform/runtime/Bundle.h"
#include "platform/store/LinuxStore.h"
#include "screens/tipjar/InAppPurchase.h"
#include "screens/tipjar/TipJarViewController.h"
#include "support/ScriptedStore.h"
#include "uikit/NavigationController.h"

using namespace signet;
using testing::oneTimeProduct;
using testing::subscriptionProduct;

namespace {

// Each call opens a new window whose navigation stack has a blank screen at the bottom, with the
// tip jar pushed above it without animation. The 300 ms pump lets it draw.
void showTipJar(Gallery& gallery, const std::shared_ptr<InAppPurchase>& adaptor) {
    auto navigation = std::make_unique<NavigationController>(std::make_unique<ViewController>());
    NavigationController& stack = *navigation;
    gallery.window(std::move(navigation));
    stack.pushViewController(std::make_unique<TipJarViewController>(adaptor), false);
    pump(300);
}

void renderTipJar(Gallery& gallery) {
    auto store = std::make_shared<testing::ScriptedStore>();
    // The same adaptor serves the first two pictures: first before the store has answered, then
    // after.
    auto adaptor = InAppPurchase::make(store, Bundle::main());
    showTipJar(gallery, adaptor);
    gallery.save(QStringLiteral("tipjar-01-waiting-for-the-store"));

    store->answerWith({oneTimeProduct(QStringLiteral("tip.small"), QStringLiteral("0.99")),
                       oneTimeProduct(QStringLiteral("tip.medium"), QStringLiteral("4.99")),
                       oneTimeProduct(QStringLiteral("tip.large"), QStringLiteral("9.99")),
                       subscriptionProduct(QStringLiteral("tip.monthly"), QStringLiteral("1.99"),
                                           SubscriptionPeriod{1, SubscriptionPeriodUnit::Month})});
    // A new tip jar is shown over the same adaptor once the store has answered, so it shows the
    // four products.
    showTipJar(gallery, adaptor);
    gallery.save(QStringLiteral("tipjar-02-products"));

    // A new adaptor over the Linux store gives the disabled view shown on a device without
    // payments.
    showTipJar(gallery, InAppPurchase::make(std::make_shared<LinuxStore>(), Bundle::main()));
    gallery.save(QStringLiteral("tipjar-03-payments-disabled"));
}

const GallerySection section(QStringLiteral("tipjar"), renderTipJar);

} // namespace
