#pragma once

#include "scanner/QRCodeWithBinaryDetail.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ocelot {

enum class QRErrorCorrectionLevel { L, M, Q, H };

// Reads the first segment of a QR code's error-corrected data codewords.
class QRPayloadExtraction {
public:
    // A byte-mode first segment gives its bytes as data; any other first segment, or one that
    // announces more than the codewords hold, gives none. The text is kept as it is.
    [[nodiscard]] static QRCodeWithBinaryDetail detail(const QByteArray& codewords, int version,
                                                       std::optional<QString> text);

    // The symbol version whose data codeword count at that level is the given count: the smallest
    // version holding at least that many; 0 when none does.
    [[nodiscard]] static int symbolVersion(qsizetype dataCodewords, QRErrorCorrectionLevel level);

    // The width of a byte-mode character count: 8 bits for versions 1 to 9, else 16.
    [[nodiscard]] static int byteCountWidth(int version) { return version >= 1 && version <= 9 ? 8 : 16; }
};

} // namespace ocelot
