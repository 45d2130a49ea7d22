#pragma once

#include "uikit/AlertAction.h"
#include "uikit/ViewController.h"

#include <optional>
#include <vector>

namespace signet {

class Button;

enum class AlertControllerStyle { Alert, ActionSheet };

// A box with a title, a message and a row or column of buttons, presented over a dimmed window.
// Every text is plain text, since titles and messages may come from outside. Choosing a button
// dismisses the alert, then runs the button's handler; Escape chooses the cancel button.
class AlertController : public ViewController {
    Q_OBJECT
public:
    AlertController(std::optional<QString> title, std::optional<QString> message,
                    AlertControllerStyle style = AlertControllerStyle::Alert);

    void addAction(AlertAction action);
    [[nodiscard]] const std::vector<AlertAction>& actions() const { return actions_; }
    [[nodiscard]] std::optional<QString> alertTitle() const { return title_; }
    [[nodiscard]] std::optional<QString> message() const { return message_; }
    [[nodiscard]] AlertControllerStyle preferredStyle() const { return style_; }

    // The button of the action at index, in the order the actions were added ("alertAction<i>").
    [[nodiscard]] Button* buttonAt(std::size_t index) const;
    // Chooses the action at index, as a click on its button does.
    void choose(std::size_t index);

protected:
    void loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QString> title_;
    std::optional<QString> message_;
    AlertControllerStyle style_;
    std::vector<AlertAction> actions_;
    std::vector<Button*> buttons_;
    bool chosen_ = false;
};

} // namespace signet
