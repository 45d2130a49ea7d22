#pragma once

#include "uikit/ViewController.h"
#include "widgets/AppCoordinator.h"

#include <memory>
#include <QPointer>

namespace signet {

class IAPButton;
class InAppPurchase;
class TipJarViewModel;

// The tip jar, pushed by the scanner screen: the store's tip products where payments are allowed,
// the disabled text otherwise. A purchase's outcome is only printed; a tip unlocks nothing.
class TipJarViewController : public ViewController {
    Q_OBJECT
public:
    // The process's store adaptor when none is given.
    explicit TipJarViewController(std::shared_ptr<InAppPurchase> store = nullptr);
    ~TipJarViewController() override;

    // Nothing sets it.
    std::weak_ptr<AppCoordinator> coordinator;

    [[nodiscard]] const std::shared_ptr<TipJarViewModel>& viewModel() const { return viewModel_; }
    [[nodiscard]] QWidget* mainView() const { return mainView_.data(); }

    void buyProduct(IAPButton* sender);
    void restorePurchases();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    InAppPurchase& store();

    std::shared_ptr<InAppPurchase> store_;
    std::shared_ptr<TipJarViewModel> viewModel_;
    QPointer<QWidget> mainView_;
};

} // namespace signet
