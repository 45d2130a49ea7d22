#pragma once

#include "scanner/OcelotExport.h"
#include "scanner/QRCodeWithBinaryDetail.h"

#include <memory>
#include <optional>
#include <vector>

namespace ocelot {

// Hears of every completed scan. The scanner holds its delegate weakly: a delegate that is gone
// hears nothing, also of a scan that was under way.
class OCELOT_EXPORT OcelotResultsDelegate {
public:
    OcelotResultsDelegate();
    virtual ~OcelotResultsDelegate();
    OcelotResultsDelegate(const OcelotResultsDelegate&) = delete;
    OcelotResultsDelegate& operator=(const OcelotResultsDelegate&) = delete;

    // Once per photo that was scanned, on the main thread, with the QR codes in the order they were
    // found; the list is always present, possibly empty.
    virtual void didFindCodes(const std::optional<std::vector<QRCodeWithBinaryDetail>>& codes) = 0;

    // Expires when the delegate is destroyed.
    [[nodiscard]] std::weak_ptr<const void> lifetime() const { return lifetime_; }

private:
    std::shared_ptr<const void> lifetime_;
};

} // namespace ocelot
