#pragma once

#include "uikit/TabBarController.h"

#include <memory>
#include <vector>

namespace signet {

// A tab bar controller whose subclasses gather their tab screens in tabs and then hand them over
// with setViewControllers(std::move(tabs)).
class ZyTabBarController : public TabBarController {
    Q_OBJECT
public:
    ZyTabBarController();

    std::vector<std::unique_ptr<ViewController>> tabs;
};

} // namespace signet
