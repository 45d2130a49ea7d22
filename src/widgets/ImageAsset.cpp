/*
 * Loads pictures from the main bundle or from raw bytes. SVG is drawn through QSvgRenderer at a
 * requested size, while PNG and other raster formats are decoded as stored.
 */
#include "widgets/ImageAsset.h"

#include "platform/runtime/Bundle.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace signet {

namespace {

QImage drawnSvg(const QByteArray& bytes, int side) {
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid() || side <= 0)
        return {};
    QSize size = renderer.defaultSize();
    // An SVG without an intrinsic size is drawn as a square with sides of side pixels.
    if (size.isEmpty())
        size = QSize(side, side);
    // Scaling keeps the aspect ratio with the longer edge at side: a 100×50 default at side 256
    // becomes 256×128.
    size.scale(side, side, Qt::KeepAspectRatio);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace

QImage imageAsset(const QString& name, int side) {
    const Bundle& bundle = Bundle::main();
    if (const std::optional<QByteArray> svg = bundle.resource(name, QStringLiteral("svg")))
        return drawnSvg(*svg, side);
    if (const std::optional<QByteArray> png = bundle.resource(name, QStringLiteral("png")))
        return QImage::fromData(*png, "PNG");
    return {};
}

QIcon iconAsset(const QString& name) {
    // Icons are drawn at 64 pixels, and a missing asset gives an empty icon.
    const QImage image = imageAsset(name, 64);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

QImage imageFromData(const QByteArray& bytes, int side) {
    // SVG is XML text; anything else is left to the raster readers.
    if (bytes.trimmed().startsWith('<'))
        return drawnSvg(bytes, side);
    return QImage::fromData(bytes);
}

} // namespace signet
