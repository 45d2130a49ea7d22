/*
 * Prepares the base screen when its view loads. After the base class loads, it logs the concrete
 * class name, keeps content from extending under the bars, adds a vertical fill stack with
 * 16-pixel spacing as a child of the view, and paints the view yellow.
 */
#include "widgets/ZyBaseViewController.h"

#include "platform/runtime/Logger.h"
#include "uikit/StackView.h"
#include "uikit/SystemColor.h"
#include "uikit/TypeName.h"
#include "uikit/ViewStyle.h"

namespace signet {

namespace {

// Made on first use and shared by every screen.
const Logger& transactionStateLog() {
    static const Logger log("TransactionState");
    return log;
}

} // namespace

ZyBaseViewController::ZyBaseViewController() = default;

void ZyBaseViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    transactionStateLog().notice(QStringLiteral("Loading VC %1)").arg(unqualifiedTypeName(typeid(*this))));
    setEdgesForExtendedLayout(RectEdge::None);
    setExtendedLayoutIncludesOpaqueBars(false);
    auto* stack = new StackView(view());
    stack->setObjectName(QStringLiteral("stackView"));
    stack->setAxis(StackAxis::Vertical);
    stack->setDistribution(StackDistribution::Fill);
    stack->setAlignment(StackAlignment::Fill);
    stack->setSpacing(16);
    // Held by a QPointer, so stackView() returns null once the stack is destroyed.
    stackView_ = stack;
    setBackgroundColor(*view(), SystemColor::yellow());
}

} // namespace signet
