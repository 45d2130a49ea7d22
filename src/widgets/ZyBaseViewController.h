#pragma once

#include "uikit/StackView.h"
#include "uikit/ViewController.h"

#include <QPointer>

namespace signet {

// The base of the application's screens: a vertical stack view, made when the view loads and
// placed in it without a layout (a subclass that fills it also places it), a yellow background,
// and a log line naming the concrete screen.
class ZyBaseViewController : public ViewController {
    Q_OBJECT
public:
    ZyBaseViewController();

    // Absent until the view has loaded.
    [[nodiscard]] StackView* stackView() const { return stackView_.data(); }

protected:
    void viewDidLoad() override;

private:
    QPointer<StackView> stackView_;
};

} // namespace signet
