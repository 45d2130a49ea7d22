#pragma once

#include <QImage>
#include <QVideoSink>
#include <QWidget>

#include <map>

namespace ocelot {

class CaptureSession;

// As the device reports it; a desktop has no sensor and reports Unknown.
enum class DeviceOrientation {
    Unknown = 0,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    FaceUp,
    FaceDown
};
enum class VideoOrientation { Portrait = 1, PortraitUpsideDown, LandscapeRight, LandscapeLeft };

// The live camera picture: draws the frames its session sends to its sink, whole and centred.
class VideoPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit VideoPreviewView(QWidget* parent = nullptr);

    [[nodiscard]] QVideoSink* videoSink() { return &sink_; }
    void setSession(CaptureSession* session) { session_ = session; }
    [[nodiscard]] const std::map<DeviceOrientation, VideoOrientation>& orientationMap() const {
        return orientationMap_;
    }
    [[nodiscard]] VideoOrientation videoOrientation() const { return videoOrientation_; }
    // Turns the picture to the device's orientation, when the session feeds the preview and the
    // device is upright or on its side.
    void updateVideoOrientation();
    // The last frame drawn.
    [[nodiscard]] const QImage& frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoSink sink_;
    CaptureSession* session_ = nullptr;
    std::map<DeviceOrientation, VideoOrientation> orientationMap_;
    VideoOrientation videoOrientation_ = VideoOrientation::Portrait;
    QImage frame_;
};

} // namespace ocelot
