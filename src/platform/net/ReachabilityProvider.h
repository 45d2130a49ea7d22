#pragma once

#include "platform/runtime/Dispatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace signet {

// Network reachability of the machine as flags (ReachabilityFlags.h). Once a callback and a queue
// are set, every change of the flags is handed to the callback on that queue.
class ReachabilityProvider {
public:
    using Callback = std::function<void(std::uint32_t flags)>;
    virtual ~ReachabilityProvider() = default;

    // The current flags; nothing when they cannot be read (lastError() tells why).
    [[nodiscard]] virtual std::optional<std::uint32_t> flags() = 0;
    // An empty callback clears it. False when it cannot be set.
    [[nodiscard]] virtual bool setCallback(Callback callback) = 0;
    // nullptr detaches. False when it cannot be set.
    [[nodiscard]] virtual bool setDispatchQueue(std::shared_ptr<DispatchQueue> queue) = 0;
    // The code of the last failure, 0 when none.
    [[nodiscard]] virtual int lastError() const = 0;

    // The system's reachability of any address, from QNetworkInformation: its default backend, else
    // "glib", else always reachable. Disconnected reads as not reachable, a cellular medium as
    // reachable over WWAN, anything else as reachable.
    [[nodiscard]] static std::shared_ptr<ReachabilityProvider> forAnyAddress();
};

} // namespace signet
