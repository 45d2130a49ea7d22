#pragma once

#include <QPointer>
#include <vector>

namespace signet {

class ViewController;

// The screens of a list that are still alive, in order; the ones already deleted are skipped.
inline std::vector<ViewController*> liveViewControllers(const std::vector<QPointer<ViewController>>& list) {
    std::vector<ViewController*> result;
    for (const auto& controller : list)
        if (controller)
            result.push_back(controller.data());
    return result;
}

} // namespace signet
