/*
 * Builds an alert controller with one default action per title and an optional cancel action, then
 * presents it animated from the given controller.
 */
#include "widgets/AlertPresenter.h"

#include "platform/runtime/Bundle.h"
#include "uikit/AlertController.h"

namespace signet {

void presentAlert(ViewController& controller, const std::optional<QString>& title,
                  const std::optional<QString>& message, const QStringList& actions, bool showsCancel,
                  std::function<void(int)> handler, std::function<void()> cancelHandler) {
    auto alert = std::make_unique<AlertController>(title, message, AlertControllerStyle::Alert);
    // All the action closures share one handler object, and each closure captures its own index,
    // so the second title calls handler(1).
    auto sharedHandler = std::make_shared<std::function<void(int)>>(std::move(handler));
    for (int i = 0; i < actions.size(); ++i) {
        alert->addAction(AlertAction{actions[i], AlertActionStyle::Default, [sharedHandler, i] {
                                         if (*sharedHandler)
                                             (*sharedHandler)(i);
                                     }});
    }
    // With an empty action list the cancel button is added even when showsCancel is false, so the
    // alert still has a button.
    if (showsCancel || actions.isEmpty()) {
        alert->addAction(AlertAction{Bundle::main().localizedString(QStringLiteral("Cancel")),
                                     AlertActionStyle::Cancel, [cancelHandler = std::move(cancelHandler)] {
                                         if (cancelHandler)
                                             cancelHandler();
                                     }});
    }
    controller.present(std::move(alert), true);
}

} // namespace signet
