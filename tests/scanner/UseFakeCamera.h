#pragma once

#include "scanner/FakeCameraBackend.h"
#include "scanner/ScriptedCameraAuthorization.h"

#include "scanner/OcelotViewController.h"

#include <memory>

namespace ocelot::testing {

// Every scanner screen made from now on films with the given fake camera, access granted.
inline void useFakeCamera(std::shared_ptr<FakeCamera> camera = std::make_shared<FakeCamera>()) {
    OcelotViewController::setDefaultCameraBackend(std::make_shared<FakeCameraBackend>(std::move(camera)));
    OcelotViewController::setDefaultCameraAuthorization(
        std::make_shared<ScriptedCameraAuthorization>(CameraAuthorizationStatus::Authorized));
}

} // namespace ocelot::testing
