/*
 * Reads a QR code's data codewords as a bit stream and keeps the first segment's bytes when that
 * segment is in byte mode. detail wraps the reading: a BinaryError from the reader is printed as a
 * progress line and leaves the data empty, while the decoded text always goes through unchanged.
 * symbolVersion recovers the version from the data codeword count and the error correction level,
 * so a caller can size the count field.
 */
#include "scanner/QRPayloadExtraction_p.h"

#include "scanner/Binary.h"
#include "scanner/BinaryError.h"
#include "scanner/ScannerConsole_p.h"

#include <array>

namespace ocelot {

namespace {

constexpr std::uint64_t kByteMode = 4;
constexpr int kModeBits = 4;

// Data codewords per version (1 to 40) at levels L, M, Q and H (ISO/IEC 18004, table 7).
constexpr std::array<std::array<int, 4>, 40> kDataCodewords{{
    {19, 16, 13, 9},          {34, 28, 22, 16},         {55, 44, 34, 26},         {80, 64, 48, 36},
    {108, 86, 62, 46},        {136, 108, 76, 60},       {156, 124, 88, 66},       {194, 154, 110, 86},
    {232, 182, 132, 100},     {274, 216, 154, 122},     {324, 254, 180, 140},     {370, 290, 206, 158},
    {428, 334, 244, 180},     {461, 365, 261, 197},     {523, 415, 295, 223},     {589, 453, 325, 253},
    {647, 507, 367, 283},     {721, 563, 397, 313},     {795, 627, 445, 341},     {861, 669, 485, 385},
    {932, 714, 512, 406},     {1006, 782, 568, 442},    {1094, 860, 614, 464},    {1174, 914, 664, 514},
    {1276, 1000, 718, 538},   {1370, 1062, 754, 596},   {1468, 1128, 808, 628},   {1531, 1193, 871, 661},
    {1631, 1267, 911, 701},   {1735, 1373, 985, 745},   {1843, 1455, 1033, 793},  {1955, 1541, 1115, 845},
    {2071, 1631, 1171, 901},  {2191, 1725, 1231, 961},  {2306, 1812, 1286, 986},  {2434, 1914, 1354, 1054},
    {2566, 1992, 1426, 1096}, {2702, 2102, 1502, 1142}, {2812, 2216, 1582, 1222}, {2956, 2334, 1666, 1276},
}};

std::optional<QByteArray> firstByteSegment(const QByteArray& codewords, int version) {
    Binary reader(codewords);
    // The first kModeBits bits are the segment's mode indicator; any mode other than byte mode
    // returns nothing without reading further.
    if (reader.nextBits(kModeBits) != kByteMode)
        return std::nullopt;
    // The count field's width follows the version: version 5 reads 8 bits, version 12 reads 16.
    const auto count =
        static_cast<std::int64_t>(reader.nextBits(QRPayloadExtraction::byteCountWidth(version)));
    // The count is checked against what is left before anything is allocated.
    const auto bytes = reader.nextBytes(count);
    // A count of 0 gives a present, empty array rather than nothing.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

QRCodeWithBinaryDetail QRPayloadExtraction::detail(const QByteArray& codewords, int version,
                                                   std::optional<QString> text) {
    std::optional<QByteArray> data;
    try {
        // Any BinaryError from reading the mode, count or bytes lands below, so a short or
        // malformed stream yields a detail with no data instead of an exception.
        data = firstByteSegment(codewords, version);
    } catch (const BinaryError& error) {
        printLine(error.message());
    }
    return QRCodeWithBinaryDetail(std::move(data), std::move(text));
}

int QRPayloadExtraction::symbolVersion(qsizetype dataCodewords, QRErrorCorrectionLevel level) {
    // The enum's order L, M, Q, H is the table's column order.
    const auto column = static_cast<std::size_t>(level);
    // Versions are scanned from 1 upward, so the first row that holds enough is the smallest
    // fitting version: 20 codewords at level L skips row 1 (19) and returns 2 (34).
    for (std::size_t v = 0; v < kDataCodewords.size(); ++v) {
        if (kDataCodewords[v][column] >= dataCodewords)
            return static_cast<int>(v) + 1;
    }
    // A count above every row's entry in that column gives 0.
    return 0;
}

} // namespace ocelot
