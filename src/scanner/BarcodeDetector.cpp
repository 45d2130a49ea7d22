#include "scanner/BarcodeDetector_p.h"

#include "scanner/QRPayloadExtraction_p.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QImage>

namespace ocelot {

namespace {

// The detector offers the error-corrected codewords only through a call it marks as deprecated
// (its replacement merges all segments, which is not the payload); this is the one place using it.
QByteArray errorCorrectedCodewords(const ZXing::Result& result) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const ZXing::ByteArray& raw = result.rawBytes();
#pragma GCC diagnostic pop
    return QByteArray(reinterpret_cast<const char*>(raw.data()), static_cast<qsizetype>(raw.size()));
}

std::optional<QRErrorCorrectionLevel> levelNamed(const std::string& name) {
    if (name == "L")
        return QRErrorCorrectionLevel::L;
    if (name == "M")
        return QRErrorCorrectionLevel::M;
    if (name == "Q")
        return QRErrorCorrectionLevel::Q;
    if (name == "H")
        return QRErrorCorrectionLevel::H;
    return std::nullopt;
}

QRCodeDescriptor descriptorOf(const ZXing::Result& result) {
    QRCodeDescriptor descriptor;
    descriptor.errorCorrectedPayload = errorCorrectedCodewords(result);
    // The detector does not tell the version; the codeword count at the code's level does.
    if (const auto level = levelNamed(result.ecLevel()))
        descriptor.symbolVersion =
            QRPayloadExtraction::symbolVersion(descriptor.errorCorrectedPayload.size(), *level);
    return descriptor;
}

BarcodeObservation observationOf(const ZXing::Result& result) {
    BarcodeObservation observation;
    const std::string text = result.text();
    if (!text.empty())
        observation.payload = QString::fromStdString(text);
    observation.symbology = QString::fromStdString(ZXing::ToString(result.format()));
    if (result.format() == ZXing::BarcodeFormat::QRCode)
        observation.descriptor = descriptorOf(result);
    return observation;
}

// Only the QR reader runs: the scanner reads nothing else, and the readers of other formats
// misread parts of some QR symbols (Debian's build then aborts on a failed assertion).
ZXing::Results readQRCodes(const ZXing::ImageView& view) {
    return ZXing::ReadBarcodes(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
}

// Camera photos come as 32-bit RGB and are read in place; anything else is turned into gray.
ZXing::Results read(const QImage& image) {
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32) {
        return readQRCodes(ZXing::ImageView(image.constBits(), image.width(), image.height(),
                                            ZXing::ImageFormat::BGRX,
                                            static_cast<int>(image.bytesPerLine())));
    }
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    return readQRCodes(ZXing::ImageView(gray.constBits(), gray.width(), gray.height(),
                                        ZXing::ImageFormat::Lum, static_cast<int>(gray.bytesPerLine())));
}

} // namespace

std::vector<BarcodeObservation> BarcodeDetector::detect(const QImage& image) {
    std::vector<BarcodeObservation> observations;
    for (const auto& result : read(image)) {
        if (result.isValid())
            observations.push_back(observationOf(result));
    }
    return observations;
}

} // namespace ocelot
