/*
 * Supplies the desktop authorization: the status is always Authorized, requestAccess answers true
 * at once on the calling thread, and there is no settings page. system() creates one shared
 * instance on first call and returns it every time.
 */
#include "scanner/CameraAuthorization.h"

namespace ocelot {

namespace {

class DesktopCameraAuthorization final : public CameraAuthorization {
public:
    CameraAuthorizationStatus status() const override { return CameraAuthorizationStatus::Authorized; }
    void requestAccess(std::function<void(bool)> answer) override {
        // An empty answer function is skipped instead of called.
        if (answer)
            answer(true);
    }
    bool canOpenPrivacySettings() const override { return false; }
    void openPrivacySettings() override {}
};

} // namespace

CameraAuthorization::~CameraAuthorization() = default;

std::shared_ptr<CameraAuthorization> CameraAuthorization::system() {
    static const auto authorization = std::make_shared<DesktopCameraAuthorization>();
    return authorization;
}

} // namespace ocelot
