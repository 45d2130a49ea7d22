/*
 * Stands in for a camera in tests. A FakeCaptureSession answers configuration, start and stop from
 * the settings in a FakeCamera. It shows the given image once as a preview frame, and hands the
 * same image to each capture handler on a new thread. FakeCameraBackend owns one FakeCamera and
 * gives it to every session it makes, so a test sets the camera up through camera() and reads its
 * counters afterwards, whichever session did the work.
 */
#pragma once

// A camera for headless tests and the gallery: every photo it takes is the image it was given,
// delivered from a thread of its own as a capture system would. Header only, so the gallery can
// use it too.

#include "scanner/CameraBackend.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ocelot::testing {

// What the fake camera does and what was asked of it; shared by the backend and its sessions.
struct FakeCamera {
    // configure() returns this value, and only Configured lets a session report photo output and a
    // preview connection.
    CaptureConfiguration configuration = CaptureConfiguration::Configured;
    // A null image means no preview frame is sent and every capture delivers nullopt.
    QImage photo;
    std::vector<FlashMode> flashModes{FlashMode::Off, FlashMode::Auto};

    // Atomic because the test thread polls them while sessions act; the counts add up across all
    // sessions made from this camera.
    std::atomic<int> sessionsMade = 0;
    std::atomic<int> configureCalls = 0;
    std::atomic<int> startCalls = 0;
    std::atomic<int> stopCalls = 0;
    std::atomic<int> captures = 0;
    // Guards lastSettings only.
    std::mutex mutex;
    PhotoSettings lastSettings;
};

// Copies the image row by row, because the frame's bytesPerLine may differ from the image's. On a
// little-endian machine ARGB32 pixels lie in memory as B, G, R, A, which matches BGRA8888. Gives
// an empty frame when the frame cannot be mapped.
inline QVideoFrame videoFrameOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    QVideoFrame frame(QVideoFrameFormat(rgb.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), rgb.constScanLine(y),
                    static_cast<std::size_t>(rgb.width()) * 4);
    frame.unmap();
    return frame;
}

class FakeCaptureSession final : public CaptureSession {
public:
    explicit FakeCaptureSession(std::shared_ptr<FakeCamera> camera)
        : camera_(std::move(camera)) {}
    // Joins every capture thread so no handler is still running once the session is gone;
    // destroying a std::thread that is still joinable would end the program.
    ~FakeCaptureSession() override {
        for (auto& thread : threads_)
            thread.join();
    }

    void setPreviewSink(QVideoSink* sink) override { sink_ = sink; }
    CaptureConfiguration configure() override {
        ++camera_->configureCalls;
        configured_ = camera_->configuration == CaptureConfiguration::Configured;
        return camera_->configuration;
    }
    void startRunning() override {
        ++camera_->startCalls;
        running_ = true;
        // A preview frame goes out only once, and only when configured, given a sink and holding a
        // photo, so the sink must be set before starting.
        if (configured_ && sink_ && !camera_->photo.isNull())
            sink_->setVideoFrame(videoFrameOf(camera_->photo));
    }
    void stopRunning() override {
        ++camera_->stopCalls;
        running_ = false;
    }
    bool isRunning() const override { return running_; }
    bool hasPhotoOutput() const override { return configured_; }
    bool hasPreviewConnection() const override { return configured_ && sink_ != nullptr; }
    std::vector<FlashMode> supportedFlashModes() const override { return camera_->flashModes; }
    // Checks neither configured_ nor running_, so any call captures; tests that expect no capture
    // rely on the caller not calling.
    void capturePhoto(const PhotoSettings& settings, PhotoHandler handler) override {
        ++camera_->captures;
        {
            std::lock_guard lock(camera_->mutex);
            camera_->lastSettings = settings;
        }
        std::optional<QImage> photo;
        if (!camera_->photo.isNull())
            photo = camera_->photo;
        // Each capture gets its own thread, so the handler always runs off the caller's thread,
        // with its own copy of the photo or nullopt.
        threads_.emplace_back([handler = std::move(handler), photo = std::move(photo)] { handler(photo); });
    }

private:
    std::shared_ptr<FakeCamera> camera_;
    QVideoSink* sink_ = nullptr;
    std::vector<std::thread> threads_;
    bool configured_ = false;
    bool running_ = false;
};

class FakeCameraBackend final : public CameraBackend {
public:
    explicit FakeCameraBackend(std::shared_ptr<FakeCamera> camera = std::make_shared<FakeCamera>())
        : camera_(std::move(camera)) {}

    std::unique_ptr<CaptureSession> makeSession() override {
        ++camera_->sessionsMade;
        return std::make_unique<FakeCaptureSession>(camera_);
    }
    [[nodiscard]] FakeCamera& camera() { return *camera_; }

private:
    std::shared_ptr<FakeCamera> camera_;
};

} // namespace ocelot::testing
