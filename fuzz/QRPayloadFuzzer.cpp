// A QR code's error-corrected codewords as the detector hands them over, at any version: the first
// segment's bytes come out exactly when it is a byte-mode segment that the codewords hold whole, as a
// plain bit-by-bit reading gives them. The input is one byte for the version and level, then the
// codewords.

#include "FuzzSupport.h"

#include "scanner/Binary.h"
#include "scanner/BinaryError.h"
#include "scanner/QRPayloadExtraction_p.h"

#include <cstring>

using namespace ocelot;
using signet::fuzz::require;

namespace {

// The first segment's bytes read one bit at a time, independently of the bit reader.
std::optional<QByteArray> plainFirstByteSegment(const QByteArray& codewords, int version) {
    const auto bitAt = [&codewords](qsizetype p) {
        return (static_cast<unsigned char>(codewords.at(p / 8)) >> (7 - p % 8)) & 1;
    };
    const auto field = [&bitAt](qsizetype start, int width) {
        std::uint32_t value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 1) | static_cast<std::uint32_t>(bitAt(start + i));
        return value;
    };
    const qsizetype bitCount = codewords.size() * 8;
    const int countWidth = version >= 1 && version <= 9 ? 8 : 16;
    if (bitCount < 4 + countWidth || field(0, 4) != 4)
        return std::nullopt;
    const qsizetype count = field(4, countWidth);
    const qsizetype start = 4 + countWidth;
    if (bitCount - start < count * 8)
        return std::nullopt;
    QByteArray bytes;
    for (qsizetype i = 0; i < count; ++i)
        bytes.append(static_cast<char>(field(start + i * 8, 8)));
    return bytes;
}

// Positions from outside reach the bit reader too: it reads them or throws its own error.
void readAnywhere(const QByteArray& codewords, std::int64_t start, std::int64_t count) {
    const Binary reader(codewords);
    try {
        (void)reader.bits(start, count);
    } catch (const BinaryError&) {
    }
    try {
        require(reader.bytes(start, count).size() == static_cast<std::size_t>(count),
                "bytes read are as many as asked");
    } catch (const BinaryError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const int version = data[0] % 42; // 0 and 41 stand for a version the detector could not tell
    const auto level = static_cast<QRErrorCorrectionLevel>(data[0] / 42 % 4);
    const QByteArray codewords = signet::fuzz::bytesOf(data + 1, size - 1);

    const QRCodeWithBinaryDetail detail =
        QRPayloadExtraction::detail(codewords, version, QStringLiteral("text"));
    require(detail.data() == plainFirstByteSegment(codewords, version),
            "the first segment's bytes exactly when it is a whole byte-mode segment");
    require(detail.string() == QStringLiteral("text"), "the text stays as the detector gave it");

    const int symbolVersion = QRPayloadExtraction::symbolVersion(codewords.size(), level);
    require(symbolVersion >= 0 && symbolVersion <= 40, "a version of 1 to 40, or 0 for none");
    const int nextVersion = QRPayloadExtraction::symbolVersion(codewords.size() + 1, level);
    require(nextVersion == 0 || nextVersion >= symbolVersion, "more codewords never take a smaller version");

    if (size >= 17) {
        std::int64_t start = 0;
        std::int64_t count = 0;
        std::memcpy(&start, data + 1, sizeof start);
        std::memcpy(&count, data + 9, sizeof count);
        readAnywhere(codewords, start, count);
    }
    return 0;
}
