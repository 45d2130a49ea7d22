/*
 * Drives the tip-jar screen. loadView shows the disabled notice when payments are not allowed, and
 * otherwise a TipJarView wired to a new view model over the same store. Buy and restore results
 * are printed on the main queue. The store is resolved lazily, so a controller built without one
 * uses the shared adaptor.
 */
#include "screens/tipjar/TipJarViewController.h"

#include "platform/runtime/Dispatch.h"
#include "screens/tipjar/IAPButton.h"
#include "screens/tipjar/IAPDisabledView.h"
#include "screens/tipjar/InAppPurchase.h"
#include "screens/tipjar/TipJarTexts_p.h"
#include "screens/tipjar/TipJarView.h"
#include "screens/tipjar/TipJarViewModel.h"

#include <QTextStream>

namespace signet {

namespace {

void printLine(const QString& line) {
    QTextStream(stdout) << line << Qt::endl;
}

} // namespace

TipJarViewController::TipJarViewController(std::shared_ptr<InAppPurchase> store)
    : store_(std::move(store)) {}

TipJarViewController::~TipJarViewController() = default;

InAppPurchase& TipJarViewController::store() {
    // Fills store_ on first use. loadView relies on this when it hands store_ to the view model
    // right after calling store().
    if (!store_)
        store_ = InAppPurchase::shared();
    return *store_;
}

void TipJarViewController::loadView() {
    if (!store().canMakePayments()) {
        mainView_ = new IAPDisabledView;
        setView(mainView_);
        return;
    }
    viewModel_ = TipJarViewModel::make({}, store_);
    auto* view = new TipJarView;
    view->viewModel = viewModel_;
    connect(view, &TipJarView::buyProduct, this, &TipJarViewController::buyProduct);
    mainView_ = view;
    setView(view);
}

void TipJarViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(tipJarText(QStringLiteral("TipJarTitle")));
}

void TipJarViewController::buyProduct(IAPButton* sender) {
    // Payment permission is checked again on each tap, not only when the view loads.
    if (!sender || !store().canMakePayments())
        return;
    // A copy, so the handler can still print the identifier after the button is gone.
    const StoreProduct product = sender->product();
    store().purchase(product, [product](const InAppPurchase::BuyResult& result) {
        // Store handlers run on the thread the store calls from; the printing moves to the main
        // queue.
        DispatchQueue::main().async([product, result] {
            if (const auto* error = std::get_if<std::exception_ptr>(&result))
                printLine(InAppPurchase::describe(*error));
            else
                printLine(product.productIdentifier);
        });
    });
}

void TipJarViewController::restorePurchases() {
    store().restorePurchases([](const InAppPurchase::BuyResult& result) {
        DispatchQueue::main().async([result] {
            if (const auto* error = std::get_if<std::exception_ptr>(&result))
                printLine(InAppPurchase::describe(*error));
            else if (std::get<bool>(result))
                printLine(QStringLiteral("Restored Products"));
            else
                printLine(
                    QStringLiteral("Successfully tried to restore products but there were none to restore"));
        });
    });
}

} // namespace signet
