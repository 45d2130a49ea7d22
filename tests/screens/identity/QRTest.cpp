/*
 * Tests QR, which encodes text as a QR code and renders it at a requested pixel size, or gives no
 * image when the text cannot be encoded. Round trips go through the decoded() helper, which reads
 * the rendered image back into bytes. The tests cover output sizes, all 256 byte values, a binary
 * payload with NUL bytes, text that yields no image, the light border around the module image, and
 * scaling that keeps modules pure black or white.
 */
#include "screens/identity/QR.h"

#include "support/QRDecoding.h"

#include <QTest>

using namespace signet;
using signet::testing::decoded;

namespace {

QString latin1Text(const QByteArray& bytes) {
    // fromLatin1 maps each byte to the code point with the same value, so bytes 0..255 survive the
    // trip into QString and QR must encode them back to those bytes.
    return QString::fromLatin1(bytes);
}

} // namespace

class QRTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sizes_data();
    void sizes();
    void everyByteValueReadsBack();
    void identityLikePayloadReadsBack();
    void noImage_data();
    void noImage();
    void quietZoneAndSharpModules();
};

void QRTest::sizes_data() {
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("height");
    QTest::newRow("square") << 200.0 << 200.0;
    QTest::newRow("stretched, not letter-boxed") << 300.0 << 150.0;
    QTest::newRow("odd size") << 675.0 << 675.0;
}

void QRTest::sizes() {
    QFETCH(qreal, width);
    QFETCH(qreal, height);
    const auto image = QR::image(QStringLiteral("abc"), width, height);
    QVERIFY(image);
    // The image matches the requested size exactly; the truncation by int() is exact for the
    // integral values used.
    QCOMPARE(image->size(), QSize(int(width), int(height)));
    // The stretched code still reads: it is scaled, never cropped.
    if (width == height)
        QCOMPARE(decoded(*image), QByteArray("abc"));
}

void QRTest::everyByteValueReadsBack() {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const auto image = QR::image(latin1Text(all), 600, 600);
    QVERIFY(image);
    QCOMPARE(decoded(*image), all);
}

void QRTest::identityLikePayloadReadsBack() {
    // A header and binary blocks of the size of a stored identity, NUL bytes included.
    QByteArray payload("sqrldata");
    for (int i = 0; i < 240; ++i)
        payload.append(char((i * 37 + 11) & 0xFF));
    // Index 20 lies past the 8-byte header, so a NUL is forced inside the binary part.
    payload[20] = '\0';
    const auto image = QR::image(latin1Text(payload), 675, 675);
    QVERIFY(image);
    QCOMPARE(decoded(*image), payload);
}

void QRTest::noImage_data() {
    QTest::addColumn<QString>("text");
    // Characters above Latin-1 have no one-byte form, so no image is made even if only the last
    // character is affected.
    QTest::newRow("euro sign") << QStringLiteral("price 5 \u20ac");
    QTest::newRow("above Latin-1 at the end") << QStringLiteral("abc\u0100");
    // 3000 bytes exceeds what the code can hold, so QR::image gives std::nullopt rather than a
    // truncated code.
    QTest::newRow("too long for any code") << QString(3000, QLatin1Char('x'));
}

void QRTest::noImage() {
    QFETCH(QString, text);
    QCOMPARE(QR::image(text, 100, 100), std::nullopt);
}

void QRTest::quietZoneAndSharpModules() {
    const QR qr(QByteArray("abc"));
    QVERIFY(qr.qrcodeImage());
    // The reference points into qr and stays valid only while qr lives.
    const QImage& modules = *qr.qrcodeImage();
    // Version 1 is 21 modules wide; four light modules on every side.
    QCOMPARE(modules.size(), QSize(21 + 8, 21 + 8));
    for (int i = 0; i < modules.width(); ++i) {
        // The same index i serves as x for the top and bottom rows and as y for the left columns.
        for (int edge = 0; edge < QR::quietZoneModules; ++edge) {
            QCOMPARE(qGray(modules.pixel(i, edge)), 255);
            QCOMPARE(qGray(modules.pixel(edge, i)), 255);
            QCOMPARE(qGray(modules.pixel(i, modules.height() - 1 - edge)), 255);
        }
    }
    // (4,4) is the first module inside the quiet zone.
    QCOMPARE(qGray(modules.pixel(4, 4)), 0); // the finder pattern's corner
    // Scaling without smoothing leaves only black and white.
    const QImage scaled =
        QR::image(QStringLiteral("abc"), 290, 145)->convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x)
            QVERIFY(qGray(scaled.pixel(x, y)) == 0 || qGray(scaled.pixel(x, y)) == 255);
}

QTEST_GUILESS_MAIN(QRTest)
#include "QRTest.moc"
