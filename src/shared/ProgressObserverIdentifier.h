#pragma once

#include <optional>
#include <QUuid>

namespace signet {

// What registering a progress observer gives back; hand it in to remove the observer. A
// default-made identifier holds no key and removes nothing.
struct ProgressObserverIdentifier {
    std::optional<QUuid> uuid;
};

} // namespace signet
