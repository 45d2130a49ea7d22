#pragma once

#include "widgets/ZyBaseViewController.h"

#include <QImage>
#include <QString>

namespace signet {

// One page of the onboarding pager: an image, a text and, when asked for, a button that leaves
// the whole pager. The creator sets the properties before the view loads.
class ZyOnboardingPageViewPageViewController : public ZyBaseViewController {
    Q_OBJECT
public:
    ZyOnboardingPageViewPageViewController();

    QImage image;
    QString text = QStringLiteral("Helpful Text is Here");
    QString dismissButtonText = QStringLiteral("Dismiss");
    bool hasDismissButton = false;

    // Pops the pager off the enclosing navigation stack.
    void dismissMe();

protected:
    void viewDidLoad() override;
    virtual void constrainStackView();
};

} // namespace signet
