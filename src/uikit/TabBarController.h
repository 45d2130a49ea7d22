#pragma once

#include "uikit/ViewController.h"

#include <memory>
#include <vector>

class QStackedWidget;
class QTabBar;

namespace signet {

// Screens side by side behind a tab bar; the selected one is shown. Setting the screens selects
// the first; without screens nothing is selected.
class TabBarController : public ViewController {
    Q_OBJECT
public:
    TabBarController();
    ~TabBarController() override;

    // The screens it held before are released.
    void setViewControllers(std::vector<std::unique_ptr<ViewController>> controllers, bool animated = false);
    [[nodiscard]] std::vector<ViewController*> viewControllers() const;
    [[nodiscard]] ViewController* selectedViewController() const;
    [[nodiscard]] int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    void setSelectedViewController(ViewController* controller);

    QTabBar& tabBar();
    [[nodiscard]] bool isTabBarTranslucent() const { return translucent_; }
    void setTabBarTranslucent(bool translucent);

protected:
    void loadView() override;
    [[nodiscard]] std::vector<ViewController*> appearanceChildren() const override;

private:
    void rebuildTabs();
    void select(int index);

    std::vector<QPointer<ViewController>> tabs_;
    int selected_ = -1;
    bool translucent_ = true;
    bool rebuilding_ = false;
    QStackedWidget* content_ = nullptr;
    QTabBar* tabBar_ = nullptr;
};

} // namespace signet
