#pragma once

#include <functional>
#include <QString>

namespace signet {

enum class AlertActionStyle { Default, Cancel, Destructive };

// One button of an alert; its handler runs after the alert has been dismissed.
struct AlertAction {
    QString title;
    AlertActionStyle style = AlertActionStyle::Default;
    std::function<void()> handler;
};

} // namespace signet
