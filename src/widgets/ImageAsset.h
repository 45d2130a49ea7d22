#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QString>

namespace signet {

// Pictures are drawn from SVG so they stay sharp at any size; this is the side of the longer edge
// when a caller asks for none.
inline constexpr int kImageAssetSide = 256;

// The application's picture of that asset name: "<name>.svg" of the main bundle drawn with its
// longer edge at `side` pixels, else "<name>.png" as it is; a null image when there is neither.
[[nodiscard]] QImage imageAsset(const QString& name, int side = kImageAssetSide);
[[nodiscard]] QIcon iconAsset(const QString& name);

// The bytes of an SVG or raster picture as an image (SVG drawn as above); a null image for bytes
// that are neither.
[[nodiscard]] QImage imageFromData(const QByteArray& bytes, int side = kImageAssetSide);

} // namespace signet
