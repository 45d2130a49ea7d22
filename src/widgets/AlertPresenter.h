#pragma once

#include <functional>
#include <optional>
#include <QString>
#include <QStringList>

namespace signet {

class ViewController;

// Presents an alert from controller, on the main thread: one button per action title, in order,
// and, when showsCancel is set, a "Cancel" button. Choosing an action calls handler with its index
// among the actions (the cancel button never gives an index); the cancel button calls
// cancelHandler. An alert without any button would stay for good, so it gets the cancel button.
void presentAlert(ViewController& controller, const std::optional<QString>& title,
                  const std::optional<QString>& message, const QStringList& actions, bool showsCancel,
                  std::function<void(int)> handler = {}, std::function<void()> cancelHandler = {});

} // namespace signet
