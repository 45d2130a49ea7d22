/*
 * Runs the capture session on Qt Multimedia. configure() opens the default video input as a
 * QCamera, adds a QImageCapture, picks the largest stream format and photo size, and attaches both
 * to session_, which also feeds the preview sink. capturePhoto() files each handler in pending_
 * under the id capture() returns. deliver() takes it out again when the capture's image or error
 * signal names that id, so each handler is called at most once. configure() must succeed before
 * photos are taken; until then capturePhoto() returns without calling the handler.
 */
#include "scanner/QtCaptureSession_p.h"

#include "scanner/StillPhotoFormat_p.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QImageCapture>
#include <QMediaDevices>

namespace ocelot {

namespace {

// Off, and any value the switch does not name, map to FlashOff.
QCamera::FlashMode qtFlashMode(FlashMode mode) {
    switch (mode) {
    case FlashMode::On:
        return QCamera::FlashOn;
    case FlashMode::Auto:
        return QCamera::FlashAuto;
    case FlashMode::Off:
        break;
    }
    return QCamera::FlashOff;
}

// The photo is taken from the camera's stream, so the stream runs in the camera's largest format
// and the photo is asked for at the largest still resolution the camera reports.
void chooseLargestStill(const QCameraDevice& device, QCamera& camera, QImageCapture& capture) {
    const QList<QCameraFormat> formats = device.videoFormats();
    std::vector<CameraFormatOffer> offers;
    offers.reserve(static_cast<std::size_t>(formats.size()));
    for (const QCameraFormat& format : formats)
        offers.push_back({format.resolution(), format.maxFrameRate()});
    // The device's own still resolutions come first; only when it reports none does the chosen
    // stream format's size stand in.
    std::optional<QSize> photo = largestResolution(device.photoResolutions());
    if (const std::optional<std::size_t> chosen = largestStillFormat(offers)) {
        const QCameraFormat& format = formats[static_cast<qsizetype>(*chosen)];
        camera.setCameraFormat(format);
        if (!photo)
            photo = format.resolution();
    }
    // With neither, the capture keeps its default resolution.
    if (photo)
        capture.setResolution(*photo);
}

} // namespace

QtCaptureSession::QtCaptureSession() = default;

QtCaptureSession::~QtCaptureSession() {
    // Photos still being taken are dropped with the session.
    session_.setImageCapture(nullptr);
    // Both are detached here because session_ is declared first and so is destroyed after camera_
    // and capture_.
    session_.setCamera(nullptr);
}

void QtCaptureSession::setPreviewSink(QVideoSink* sink) {
    // A QPointer, so hasPreviewConnection() turns false once the sink is destroyed.
    sink_ = sink;
    session_.setVideoSink(sink);
}

CaptureConfiguration QtCaptureSession::configure() {
    const auto device = QMediaDevices::defaultVideoInput();
    if (device.isNull())
        return CaptureConfiguration::NoDevice;
    auto camera = std::make_unique<QCamera>(device);
    // An unavailable camera is dropped, leaving camera_ and capture_ as they were.
    if (!camera->isAvailable())
        return CaptureConfiguration::NoInput;
    camera_ = std::move(camera);
    capture_ = std::make_unique<QImageCapture>();
    capture_->setQuality(QImageCapture::VeryHighQuality);
    chooseLargestStill(device, *camera_, *capture_);
    // capture_ is the context of both connections, so they are cut when it is destroyed.
    QObject::connect(capture_.get(), &QImageCapture::imageCaptured, capture_.get(),
                     [this](int id, const QImage& image) { deliver(id, image); });
    QObject::connect(capture_.get(), &QImageCapture::errorOccurred, capture_.get(),
                     [this](int id, QImageCapture::Error, const QString&) { deliver(id, std::nullopt); });
    session_.setCamera(camera_.get());
    session_.setImageCapture(capture_.get());
    return CaptureConfiguration::Configured;
}

void QtCaptureSession::startRunning() {
    // The flag records the last request, and is set even when there is no camera yet.
    running_ = true;
    if (camera_)
        camera_->start();
}

void QtCaptureSession::stopRunning() {
    running_ = false;
    if (camera_)
        camera_->stop();
}

bool QtCaptureSession::hasPreviewConnection() const {
    return camera_ != nullptr && !sink_.isNull();
}

std::vector<FlashMode> QtCaptureSession::supportedFlashModes() const {
    std::vector<FlashMode> modes;
    if (!camera_)
        return modes;
    // Modes are listed in the order Off, On, Auto, each only when the camera supports it.
    for (const auto mode : {FlashMode::Off, FlashMode::On, FlashMode::Auto}) {
        if (camera_->isFlashModeSupported(qtFlashMode(mode)))
            modes.push_back(mode);
    }
    return modes;
}

void QtCaptureSession::capturePhoto(const PhotoSettings& settings, PhotoHandler handler) {
    // Without a configured capture, or with an empty handler, nothing is captured and no handler
    // runs.
    if (!capture_ || !handler)
        return;
    // An unsupported flash mode leaves the camera's current one in place.
    if (camera_->isFlashModeSupported(qtFlashMode(settings.flashMode)))
        camera_->setFlashMode(qtFlashMode(settings.flashMode));
    const int id = capture_->capture();
    // A negative id means the capture was refused; the handler is told at once, synchronously.
    if (id < 0) {
        handler(std::nullopt);
        return;
    }
    pending_[id] = std::move(handler);
}

void QtCaptureSession::deliver(int id, std::optional<QImage> photo) {
    const auto it = pending_.find(id);
    // Ids with no waiting handler are ignored, so a second signal for the same id never calls a
    // handler twice.
    if (it == pending_.end())
        return;
    auto handler = std::move(it->second);
    pending_.erase(it);
    // A null image counts as a failed photo.
    if (photo && photo->isNull())
        photo.reset();
    handler(std::move(photo));
}

} // namespace ocelot
