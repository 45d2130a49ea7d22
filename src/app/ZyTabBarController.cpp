/*
 * Tab bar controller whose constructor is defaulted, with no behaviour added here.
 */
#include "app/ZyTabBarController.h"

namespace signet {

ZyTabBarController::ZyTabBarController() = default;

} // namespace signet
