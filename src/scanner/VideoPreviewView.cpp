/*
 * Draws a capture session's live picture. Frames arrive at the widget's own sink_, are turned into
 * a QImage and stored, and each repaint letterboxes the last one on black. The orientation map
 * swaps the landscape sides between device and video orientation. As currentDeviceOrientation()
 * always returns Unknown, which the map lacks, updateVideoOrientation() leaves videoOrientation_
 * at Portrait.
 */
#include "scanner/VideoPreviewView.h"

#include "scanner/CaptureSession.h"

#include <QPainter>
#include <QVideoFrame>

namespace ocelot {

namespace {

DeviceOrientation currentDeviceOrientation() {
    return DeviceOrientation::Unknown;
}

} // namespace

VideoPreviewView::VideoPreviewView(QWidget* parent)
    : QWidget(parent)
    , orientationMap_{{DeviceOrientation::Portrait, VideoOrientation::Portrait},
                      {DeviceOrientation::PortraitUpsideDown, VideoOrientation::PortraitUpsideDown},
                      {DeviceOrientation::LandscapeLeft, VideoOrientation::LandscapeRight},
                      {DeviceOrientation::LandscapeRight, VideoOrientation::LandscapeLeft}} {
    setObjectName(QStringLiteral("previewView"));
    // Opaque painting is declared because paintEvent fills the whole rect black before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // Every frame is converted as it arrives, so frame_ always holds the newest one.
        frame_ = frame.toImage();
        update();
    });
}

void VideoPreviewView::updateVideoOrientation() {
    if (!session_ || !session_->hasPreviewConnection())
        return;
    const auto it = orientationMap_.find(currentDeviceOrientation());
    if (it != orientationMap_.end())
        videoOrientation_ = it->second;
}

void VideoPreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (frame_.isNull())
        return;
    // A 1920x1080 frame in an 800x800 view scales to 800x450 and is drawn 175 pixels from the top.
    const QSize size = frame_.size().scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame_);
}

} // namespace ocelot
