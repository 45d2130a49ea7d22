/*
 * Defines only the default constructor, so tabs starts empty.
 */
#include "widgets/ZyTabBarController.h"

namespace signet {

ZyTabBarController::ZyTabBarController() = default;

} // namespace signet
