#pragma once

#include "scanner/OcelotExport.h"

#include <functional>
#include <memory>

namespace ocelot {

enum class CameraAuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

// Whether the program may use the camera. The system's answers "authorized" on Linux, which has no
// camera permission of its own; tests set their own on the screen.
class OCELOT_EXPORT CameraAuthorization {
public:
    virtual ~CameraAuthorization();

    [[nodiscard]] virtual CameraAuthorizationStatus status() const = 0;
    // Asks the user for access; the answer may arrive on any thread.
    virtual void requestAccess(std::function<void(bool granted)> answer) = 0;
    // The camera page of the system's privacy settings, where the system has one.
    [[nodiscard]] virtual bool canOpenPrivacySettings() const = 0;
    virtual void openPrivacySettings() = 0;

    [[nodiscard]] static std::shared_ptr<CameraAuthorization> system();
};

} // namespace ocelot
