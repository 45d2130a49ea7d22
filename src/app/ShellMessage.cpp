/*
 * Lays out a shell screen's message: the screen's stack view is centred vertically inside a layout
 * on the screen's view, then a title label and a wrapped detail label are added to it. Call it
 * once per screen, from viewDidLoad. A second call would try to install another layout on the same
 * view.
 */
#include "app/ShellMessage_p.h"

#include "uikit/StackView.h"
#include "uikit/ViewStyle.h"
#include "widgets/Theme.h"
#include "widgets/ZyBaseViewController.h"
#include "widgets/ZySQRLBaseUILabel.h"

#include <QVBoxLayout>

namespace signet {

void showShellMessage(ZyBaseViewController& screen, const QString& name, const QString& title,
                      const QString& detail) {
    // The labels carry the primary colour as their own background, so the screen takes it too.
    setBackgroundColor(*screen.view(), themePrimaryColor());
    // A QVBoxLayout constructed with a widget as its parent becomes that widget's layout.
    auto* layout = new QVBoxLayout(screen.view());
    layout->setContentsMargins(24, 24, 24, 24);
    // Stretches above and below the stack view keep it vertically centred, whatever the window
    // height.
    layout->addStretch();
    layout->addWidget(screen.stackView());
    layout->addStretch();
    auto* titleLabel = new ZySQRLBaseUILabel;
    titleLabel->setObjectName(name + QStringLiteral("Title"));
    titleLabel->setText(title);
    titleLabel->setAlignment(Qt::AlignCenter);
    auto* detailLabel = new ZySQRLBaseUILabel;
    detailLabel->setObjectName(name + QStringLiteral("Detail"));
    detailLabel->setText(detail);
    detailLabel->setAlignment(Qt::AlignCenter);
    // Only the detail wraps; the title stays on one line.
    detailLabel->setWordWrap(true);
    screen.stackView()->addArrangedSubview(titleLabel);
    screen.stackView()->addArrangedSubview(detailLabel);
}

} // namespace signet
