// Detection and payload extraction on a 12-megapixel photo holding one login QR code, beside the
// bare ZXing ReadBarcodes call on the same image. On a busy machine, compare medians of an
// interleaved run: scanner_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true

#include "scanner/QrImages.h"

#include "scanner/BarcodeDetector_p.h"
#include "scanner/QRPayloadExtraction_p.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

// 4000 x 3000 pixels: a desk under uneven light, a sheet with the code about a fifth of the width.
const QImage& photo() {
    static const QImage image = [] {
        QImage photo(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient light(0, 0, 4000, 3000);
        light.setColorAt(0, QColor(0x8a, 0x7a, 0x66));
        light.setColorAt(1, QColor(0x4a, 0x3e, 0x32));
        painter.fillRect(photo.rect(), light);
        painter.fillRect(QRect(1500, 900, 1200, 1300), QColor(0xee, 0xea, 0xe2));
        const auto symbol = ocelot::testing::byteModeSymbol(
            QByteArray(
                "sqrl://example.com/sqrl?nut=P2Kr5hZ2Yj3Fz4WQ&can=aHR0cHM6Ly9leGFtcGxlLmNvbS9zcXJsL2RpYWc"),
            1, QR_ECLEVEL_M, 20);
        painter.drawImage(QPoint(2100 - symbol->image.width() / 2, 1550 - symbol->image.height() / 2),
                          symbol->image);
        return photo;
    }();
    return image;
}

void BM_BareReadBarcodes(benchmark::State& state) {
    const QImage& image = photo();
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::BGRX,
                                static_cast<int>(image.bytesPerLine()));
    for (auto _ : state) {
        auto results = ZXing::ReadBarcodes(view);
        if (results.size() != 1)
            state.SkipWithError("the bare call did not find the code");
        benchmark::DoNotOptimize(results);
    }
}

void BM_OcelotDetectAndExtract(benchmark::State& state) {
    const QImage& image = photo();
    for (auto _ : state) {
        std::vector<ocelot::QRCodeWithBinaryDetail> details;
        for (const auto& observation : ocelot::BarcodeDetector::detect(image)) {
            if (observation.descriptor)
                details.push_back(ocelot::QRPayloadExtraction::detail(
                    observation.descriptor->errorCorrectedPayload, observation.descriptor->symbolVersion,
                    observation.payload));
        }
        if (details.size() != 1 || !details[0].data())
            state.SkipWithError("the scanner did not find the code's bytes");
        benchmark::DoNotOptimize(details);
    }
}

BENCHMARK(BM_BareReadBarcodes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OcelotDetectAndExtract)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
