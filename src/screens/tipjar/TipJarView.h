#pragma once

#include "platform/runtime/NotificationCenter.h"
#include "widgets/ZyFormView.h"

#include <memory>

class QLabel;

namespace signet {

class IAPButton;
struct StoreProduct;
class TipJarViewModel;

// The tip jar's products as two groups of buttons, one-time tips and recurring subscription tips,
// under an explanation. Empty until the view model announces its products; each announcement lays
// the form out again from the model's current list, in place of the previous form.
class TipJarView : public ZyFormView {
    Q_OBJECT
public:
    explicit TipJarView(QWidget* parent = nullptr);
    explicit TipJarView(const QRect& frame, QWidget* parent = nullptr);
    ~TipJarView() override;

    std::shared_ptr<TipJarViewModel> viewModel;

    // Queues layoutProducts on the main thread.
    void updateViewfromViewModel();
    void layoutProducts();

Q_SIGNALS:
    // A product button was tapped.
    void buyProduct(IAPButton* sender);

private:
    void observeModel();
    [[nodiscard]] IAPButton* makeButton(const StoreProduct& product, const QString& title);

    NotificationObservation modelUpdated_;
};

} // namespace signet
