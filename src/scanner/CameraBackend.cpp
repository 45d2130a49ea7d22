/*
 * system() returns one shared backend, created on its first call; each session it makes is a new
 * QtCaptureSession owned by the caller.
 */
#include "scanner/CameraBackend.h"

#include "scanner/QtCaptureSession_p.h"

namespace ocelot {

namespace {

class QtCameraBackend final : public CameraBackend {
public:
    std::unique_ptr<CaptureSession> makeSession() override { return std::make_unique<QtCaptureSession>(); }
};

} // namespace

CameraBackend::~CameraBackend() = default;

std::shared_ptr<CameraBackend> CameraBackend::system() {
    static const auto backend = std::make_shared<QtCameraBackend>();
    return backend;
}

} // namespace ocelot
