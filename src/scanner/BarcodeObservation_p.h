#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ocelot {

// What a QR code carries besides its text: its error-corrected data codewords and symbol version.
struct QRCodeDescriptor {
    QByteArray errorCorrectedPayload;
    int symbolVersion = 0;
};

// One barcode the detector found, in the order it found them.
struct BarcodeObservation {
    std::optional<QString> payload;
    QString symbology;
    // Only for a QR code.
    std::optional<QRCodeDescriptor> descriptor;
};

} // namespace ocelot
