/*
 * Implements CaptureSession on Qt Multimedia: session_ routes the QCamera to both the preview sink
 * and the QImageCapture. Each photo's handler waits in pending_ under the id capture() returned,
 * until deliver() calls it once. The camera and capture exist only after configure() succeeds.
 */
#pragma once

#include "scanner/CaptureSession.h"

#include <QMediaCaptureSession>
#include <QPointer>
#include <QVideoSink>

#include <map>
#include <memory>

class QCamera;
class QImageCapture;

namespace ocelot {

// The system's session: the default video input as a QCamera, a QImageCapture as the photo output.
class QtCaptureSession final : public CaptureSession {
public:
    QtCaptureSession();
    ~QtCaptureSession() override;

    void setPreviewSink(QVideoSink* sink) override;
    CaptureConfiguration configure() override;
    void startRunning() override;
    void stopRunning() override;
    bool isRunning() const override { return running_; }
    bool hasPhotoOutput() const override { return capture_ != nullptr; }
    bool hasPreviewConnection() const override;
    std::vector<FlashMode> supportedFlashModes() const override;
    void capturePhoto(const PhotoSettings& settings, PhotoHandler handler) override;

private:
    void deliver(int id, std::optional<QImage> photo);

    QMediaCaptureSession session_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QImageCapture> capture_;
    QPointer<QVideoSink> sink_;
    std::map<int, PhotoHandler> pending_;
    // Set by startRunning() and cleared by stopRunning(), whether or not a camera exists.
    bool running_ = false;
};

} // namespace ocelot
