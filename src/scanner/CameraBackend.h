#pragma once

#include "scanner/CaptureSession.h"
#include "scanner/OcelotExport.h"

#include <memory>

namespace ocelot {

// Makes capture sessions: the system's over Qt Multimedia, or a test's own.
class OCELOT_EXPORT CameraBackend {
public:
    virtual ~CameraBackend();

    [[nodiscard]] virtual std::unique_ptr<CaptureSession> makeSession() = 0;

    [[nodiscard]] static std::shared_ptr<CameraBackend> system();
};

} // namespace ocelot
