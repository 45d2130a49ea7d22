/*
 * Checks QRPayloadExtraction on three fronts. First, detail reads the raw bytes of a leading
 * byte-mode segment from hand-built codeword streams. Second, symbolVersion maps a codeword count
 * and error correction level to a version. Third, libqrencode symbols are read by BarcodeDetector,
 * and its error-corrected codewords and version are fed back through detail. BitWriter builds the
 * streams bit by bit, so each row states its mode, count width and data exactly.
 */
#include "QrImages.h"

#include "scanner/BarcodeDetector_p.h"
#include "scanner/QRPayloadExtraction_p.h"

#include <QTest>

using namespace ocelot;

namespace {

// Writes fields of given widths most significant bit first, padded with zero bits to a byte.
class BitWriter {
public:
    // Appends the low width bits of value, most significant first; put(4, 4) appends 0100.
    BitWriter& put(std::uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i)
            bits_.push_back(((value >> i) & 1) != 0);
        return *this;
    }
    BitWriter& bytes(const QByteArray& data) {
        for (const char c : data)
            put(static_cast<std::uint8_t>(c), 8);
        return *this;
    }
    // Bit i sets mask 0x80 >> (i % 8) in byte i / 8, and the byte count rounds up, so 12 bits give
    // 2 codewords whose last four bits are zero.
    [[nodiscard]] QByteArray codewords() const {
        QByteArray out((static_cast<qsizetype>(bits_.size()) + 7) / 8, '\0');
        for (std::size_t i = 0; i < bits_.size(); ++i)
            if (bits_[i])
                out[static_cast<qsizetype>(i / 8)] =
                    static_cast<char>(out[static_cast<qsizetype>(i / 8)] | (0x80 >> (i % 8)));
        return out;
    }

private:
    std::vector<bool> bits_;
};

// The four-bit mode indicators of the QR standard.
constexpr int kByte = 4;
constexpr int kNumeric = 1;
constexpr int kAlphanumeric = 2;
constexpr int kEci = 7;

using OptionalBytes = std::optional<QByteArray>;

} // namespace

// Lets QTest data columns hold an optional byte array.
Q_DECLARE_METATYPE(OptionalBytes)

class QRPayloadExtractionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstSegment_data() {
        QTest::addColumn<QByteArray>("codewords");
        QTest::addColumn<int>("version");
        QTest::addColumn<OptionalBytes>("data");

        // 4 mode bits, 8 count bits, 24 data bits and a 4-bit terminator make 40 bits, which is
        // five codewords.
        QTest::newRow("byte mode, 8-bit count")
            << BitWriter().put(kByte, 4).put(3, 8).bytes("abc").put(0, 4).codewords() << 1
            << OptionalBytes("abc");
        // Byte-mode counts take 8 bits up to version 9 and 16 bits from version 10, so these two
        // rows pin the boundary.
        QTest::newRow("byte mode at version 9 still counts in 8 bits")
            << BitWriter().put(kByte, 4).put(2, 8).bytes("hi").codewords() << 9 << OptionalBytes("hi");
        QTest::newRow("byte mode at version 10 counts in 16 bits")
            << BitWriter().put(kByte, 4).put(2, 16).bytes("hi").codewords() << 10 << OptionalBytes("hi");
        // Version 0 is read with the wider count.
        QTest::newRow("version 0 counts in 16 bits")
            << BitWriter().put(kByte, 4).put(1, 16).bytes("z").codewords() << 0 << OptionalBytes("z");
        // A zero count gives an empty but present array, unlike the failure rows, which give
        // nullopt.
        QTest::newRow("count 0 gives present, empty data")
            << BitWriter().put(kByte, 4).put(0, 8).put(0, 4).codewords() << 1
            << OptionalBytes(QByteArray(""));
        // Only a byte-mode segment at the very start yields data. A numeric, alphanumeric or ECI
        // segment first, or numeric data before byte mode, all give nullopt.
        QTest::newRow("numeric") << BitWriter().put(kNumeric, 4).put(3, 10).put(123, 10).codewords() << 1
                                 << OptionalBytes();
        QTest::newRow("alphanumeric")
            << BitWriter().put(kAlphanumeric, 4).put(2, 9).put(461, 11).codewords() << 1 << OptionalBytes();
        QTest::newRow("ECI header, then byte mode")
            << BitWriter().put(kEci, 4).put(26, 8).put(kByte, 4).put(1, 8).bytes("x").codewords() << 1
            << OptionalBytes();
        QTest::newRow("numeric, then byte mode") << BitWriter()
                                                        .put(kNumeric, 4)
                                                        .put(1, 10)
                                                        .put(7, 4)
                                                        .put(kByte, 4)
                                                        .put(1, 8)
                                                        .bytes("x")
                                                        .codewords()
                                                 << 1 << OptionalBytes();
        // A count larger than the bytes that follow gives nullopt rather than a short read. At
        // version 40 the count is 16 bits wide, so 0xFFFF is its largest value.
        QTest::newRow("count beyond the codewords")
            << BitWriter().put(kByte, 4).put(10, 8).bytes("abc").codewords() << 1 << OptionalBytes();
        QTest::newRow("largest count, few codewords")
            << BitWriter().put(kByte, 4).put(0xFFFF, 16).bytes("abc").codewords() << 40 << OptionalBytes();
        // Too few codewords to hold the header also gives nullopt.
        QTest::newRow("no codewords") << QByteArray() << 1 << OptionalBytes();
        QTest::newRow("count cut short") << QByteArray(1, '\x40') << 1 << OptionalBytes();
    }
    void firstSegment() {
        QFETCH(QByteArray, codewords);
        QFETCH(int, version);
        QFETCH(OptionalBytes, data);
        // The text always stays, whatever the bytes gave.
        const auto detail = QRPayloadExtraction::detail(codewords, version, QStringLiteral("text"));
        QCOMPARE(detail.data(), data);
        QCOMPARE(detail.string(), QStringLiteral("text"));
        // A missing text stays missing.
        QCOMPARE(QRPayloadExtraction::detail(codewords, version, std::nullopt).string(), std::nullopt);
    }

    void symbolVersionFromCodewordCount_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QRErrorCorrectionLevel>("level");
        QTest::addColumn<int>("version");
        // ISO/IEC 18004 table 7: the largest version 9 and smallest version 10 symbols per level.
        QTest::newRow("L 232") << 232 << QRErrorCorrectionLevel::L << 9;
        QTest::newRow("L 274") << 274 << QRErrorCorrectionLevel::L << 10;
        QTest::newRow("M 182") << 182 << QRErrorCorrectionLevel::M << 9;
        QTest::newRow("M 216") << 216 << QRErrorCorrectionLevel::M << 10;
        QTest::newRow("Q 132") << 132 << QRErrorCorrectionLevel::Q << 9;
        QTest::newRow("Q 154") << 154 << QRErrorCorrectionLevel::Q << 10;
        QTest::newRow("H 100") << 100 << QRErrorCorrectionLevel::H << 9;
        QTest::newRow("H 122") << 122 << QRErrorCorrectionLevel::H << 10;
        // 19 and 2956 are the data codeword counts of the smallest and largest symbols at level L,
        // and any count beyond the largest gives version 0.
        QTest::newRow("smallest") << 19 << QRErrorCorrectionLevel::L << 1;
        QTest::newRow("largest") << 2956 << QRErrorCorrectionLevel::L << 40;
        QTest::newRow("beyond the largest") << 2957 << QRErrorCorrectionLevel::L << 0;
    }
    void symbolVersionFromCodewordCount() {
        QFETCH(int, count);
        QFETCH(QRErrorCorrectionLevel, level);
        QFETCH(int, version);
        QCOMPARE(QRPayloadExtraction::symbolVersion(count, level), version);
    }

    // Real symbols either side of the count-width boundary, each filled to its capacity: the
    // detector's codewords and the derived version must give back exactly the bytes that went in.
    // The bytes run through the values from an offset, so the version 10 L symbol carries all 256.
    void roundTripsAtVersionsNineAndTen_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("length");
        // Byte capacities (ISO/IEC 18004 table 7): versions 9 and 10 at L, M, Q, H.
        const int capacities[2][4] = {{230, 180, 130, 98}, {271, 213, 151, 119}};
        for (int v = 0; v < 2; ++v) {
            for (int level = 0; level < 4; ++level) {
                const int version = 9 + v;
                // "LMQH"[level] picks the letter for the row name; the level index is later cast
                // to QRecLevel, whose order L, M, Q, H matches.
                QTest::addRow("version %d level %c", version, "LMQH"[level])
                    << version << level << capacities[v][level];
            }
        }
    }
    void roundTripsAtVersionsNineAndTen() {
        QFETCH(int, version);
        QFETCH(int, level);
        QFETCH(int, length);
        QByteArray bytes;
        for (int i = 0; i < length; ++i)
            bytes.append(static_cast<char>((i + version * 31 + level * 59) & 0xFF));
        const auto symbol = testing::byteModeSymbol(bytes, version, static_cast<QRecLevel>(level), 3);
        QVERIFY(symbol);
        // The symbol must come out at the requested version, or the count width under test would
        // be the wrong one.
        QCOMPARE(symbol->version, version);

        const auto observations = BarcodeDetector::detect(symbol->image);
        QCOMPARE(observations.size(), std::size_t(1));
        QVERIFY(observations[0].descriptor);
        QCOMPARE(observations[0].symbology, QStringLiteral("QRCode"));
        QCOMPARE(observations[0].descriptor->symbolVersion, version);
        // Feeds the detector's own version back in, so a wrong version would read the count at the
        // wrong width and fail the comparison.
        const auto detail =
            QRPayloadExtraction::detail(observations[0].descriptor->errorCorrectedPayload,
                                        observations[0].descriptor->symbolVersion, observations[0].payload);
        QCOMPARE(detail.data(), OptionalBytes(bytes));
    }

    // A version 33 level Q symbol of three bytes at 2 px a module once made the EAN-13 and UPC-A
    // readers misread parts of it and abort on a failed assertion; only the QR reader may run.
    void largeSymbolAtTwoPixelsAModule_data() {
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("gray") << QImage::Format_Grayscale8;
        QTest::newRow("32-bit RGB") << QImage::Format_RGB32;
    }
    // Each format must give exactly one QR observation, so no other reader may report anything.
    void largeSymbolAtTwoPixelsAModule() {
        QFETCH(QImage::Format, format);
        const QByteArray bytes("\x73\x00\x63", 3);
        const auto symbol = testing::byteModeSymbol(bytes, 33, QR_ECLEVEL_Q, 2);
        QVERIFY(symbol);
        QCOMPARE(symbol->version, 33);
        const QImage image = symbol->image.convertToFormat(format);
        // Version 33 is 149 modules wide, which is 298 pixels at 2 a module, leaving 16 pixels of
        // margin in the 314 pixel image.
        QCOMPARE(image.size(), QSize(314, 314));

        const auto observations = BarcodeDetector::detect(image);
        QCOMPARE(observations.size(), std::size_t(1));
        QCOMPARE(observations[0].symbology, QStringLiteral("QRCode"));
        // The text payload is the three bytes read as Latin-1.
        QCOMPARE(observations[0].payload, std::optional<QString>(QString::fromLatin1(bytes)));
        QVERIFY(observations[0].descriptor);
        QCOMPARE(observations[0].descriptor->symbolVersion, 33);
        const auto detail =
            QRPayloadExtraction::detail(observations[0].descriptor->errorCorrectedPayload,
                                        observations[0].descriptor->symbolVersion, observations[0].payload);
        QCOMPARE(detail.data(), OptionalBytes(bytes));
    }

    // Micro QR codes have other mode and count widths; the scanner does not read them at all.
    void microQRIsNotRead() {
        // Encodes a Micro QR symbol of version 2, level L, in 8-bit mode; the unique_ptr frees it
        // with QRcode_free.
        std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
            QRcode_encodeStringMQR("12345", 2, QR_ECLEVEL_L, QR_MODE_8, 1), QRcode_free);
        QVERIFY(code);
        // Drawn as an image, it must give no observation at all.
        QVERIFY(BarcodeDetector::detect(testing::drawModules(*code, 6)).empty());
    }
};

QTEST_GUILESS_MAIN(QRPayloadExtractionTest)
#include "QRPayloadExtractionTest.moc"
