#pragma once

#include "scanner/OcelotExport.h"
#include "scanner/PhotoSettings.h"

#include <QImage>

#include <functional>
#include <optional>
#include <vector>

class QVideoSink;

namespace ocelot {

// What configuring a session can run into, in the order it is tried.
enum class CaptureConfiguration { Configured, NoDevice, NoInput, InputNotAddable, OutputNotAddable };

// The camera joined to a photo output and a preview. Used on the main thread; only the photo
// handler may run elsewhere.
class OCELOT_EXPORT CaptureSession {
public:
    using PhotoHandler = std::function<void(std::optional<QImage> photo)>;

    virtual ~CaptureSession();

    // The preview's frames go to the sink.
    virtual void setPreviewSink(QVideoSink* sink) = 0;
    // Joins the default camera and a new high-resolution photo output, with the photo preset.
    [[nodiscard]] virtual CaptureConfiguration configure() = 0;
    virtual void startRunning() = 0;
    virtual void stopRunning() = 0;
    [[nodiscard]] virtual bool isRunning() const = 0;

    [[nodiscard]] virtual bool hasPhotoOutput() const = 0;
    // Whether a camera feeds the preview.
    [[nodiscard]] virtual bool hasPreviewConnection() const = 0;
    [[nodiscard]] virtual std::vector<FlashMode> supportedFlashModes() const = 0;
    // Takes one still photo. The handler runs once, on any thread; without a photo when the capture
    // gave no image.
    virtual void capturePhoto(const PhotoSettings& settings, PhotoHandler handler) = 0;
};

} // namespace ocelot
