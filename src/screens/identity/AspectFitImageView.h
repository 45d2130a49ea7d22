#pragma once

#include <QImage>
#include <QWidget>

namespace signet {

// Shows an image scaled to fit inside the view, keeping its aspect ratio, centred. The image is
// drawn without smoothing, so a QR code's modules stay sharp.
class AspectFitImageView : public QWidget {
    Q_OBJECT
public:
    explicit AspectFitImageView(QWidget* parent = nullptr);

    [[nodiscard]] const QImage& image() const { return image_; }
    void setImage(const QImage& image);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

} // namespace signet
