#pragma once

#include "uikit/Button.h"
#include "widgets/ZyFormView.h"

#include <memory>
#include <QLabel>
#include <QPointer>

namespace signet {

class DidCreateNewIDViewModel;

// The done form: the confirmation, the test-site button and the done button.
class DidCreateNewIDView : public ZyFormView {
    Q_OBJECT
public:
    explicit DidCreateNewIDView(QWidget* parent = nullptr);

    std::shared_ptr<DidCreateNewIDViewModel> viewModel;

    [[nodiscard]] QLabel* newIDConfirmedLabel() const { return newIDConfirmedLabel_.data(); }
    [[nodiscard]] Button* sqlrTestSiteButton() const { return sqlrTestSiteButton_.data(); }
    [[nodiscard]] Button* doneButton() const { return doneButton_.data(); }

    // Fills the texts from the view model on the main thread, later, so a view model set right
    // after creation is in place by then.
    void updateViewfromViewModel();

protected:
    virtual void applyStyles();
    virtual void makeControls();

private:
    void fill();

    QPointer<QLabel> newIDConfirmedLabel_;
    QPointer<Button> sqlrTestSiteButton_;
    QPointer<Button> doneButton_;
};

} // namespace signet
