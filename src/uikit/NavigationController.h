#pragma once

#include "uikit/ViewController.h"

#include <memory>
#include <vector>

class QStackedWidget;
class QVariantAnimation;

namespace signet {

class NavigationBar;

// A stack of screens under a bar. Only the top screen is shown; pushing and popping tell the old
// and the new top screen that they will and did disappear and appear, in that order: old will
// disappear, new will appear, old did disappear, new did appear.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    NavigationController();
    explicit NavigationController(std::unique_ptr<ViewController> root);
    ~NavigationController() override;

    void pushViewController(std::unique_ptr<ViewController> controller, bool animated);
    // The popped screen stays valid until the event loop runs again, then it is deleted. Nothing
    // is popped from a stack of one.
    ViewController* popViewController(bool animated);
    std::vector<ViewController*> popToRootViewController(bool animated);
    // Replaces the whole stack; the screens it held are released.
    void setViewControllers(std::vector<std::unique_ptr<ViewController>> controllers, bool animated);

    [[nodiscard]] std::vector<ViewController*> viewControllers() const;
    [[nodiscard]] ViewController* topViewController() const;
    // What is presented over the navigation controller, else the top screen.
    [[nodiscard]] ViewController* visibleViewController() const;

    NavigationBar& navigationBar();
    [[nodiscard]] bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);

protected:
    void loadView() override;
    [[nodiscard]] std::vector<ViewController*> appearanceChildren() const override;

private:
    void show(ViewController* oldTop, ViewController* newTop, bool animated);
    void refreshBar();

    std::vector<QPointer<ViewController>> stack_;
    NavigationBar* bar_ = nullptr;
    QStackedWidget* content_ = nullptr;
    bool barHidden_ = false;
    QPointer<QVariantAnimation> barAnimation_;
};

} // namespace signet
