#include "widgets/TextImage.h"

#include <QTest>

using namespace signet;

namespace {

// The box around the pixels that are not fully transparent.
QRect inkBounds(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class TextImageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textIsCentredAndScaledToTheSide() {
        const QImage image = renderTextImage(QStringLiteral("\u25A0"), 30);
        QCOMPARE(image.size(), QSize(30, 30));
        QVERIFY(image.hasAlphaChannel());
        // Corners stay transparent.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(29, 29)), 0);
        const QRect ink = inkBounds(image);
        QVERIFY(!ink.isEmpty());
        QVERIFY(qAbs(ink.left() - (29 - ink.right())) <= 2);
        // Vertically the text's line box is centred, so the ink lies within the image.
        QVERIFY(ink.top() >= 0 && ink.bottom() <= 29);
        // Scaled up from half the side: the glyph is larger than a 15-point one would be.
        QVERIFY(ink.width() > 10);
    }

    void aLongerTextIsScaledDownToFit() {
        const QImage image = renderTextImage(QStringLiteral("WWWW"), 30);
        const QRect ink = inkBounds(image);
        QVERIFY(!ink.isEmpty());
        QVERIFY(ink.left() >= 0 && ink.right() <= 29);
        QVERIFY(ink.width() >= 20);
    }

    void emptyTextIsTransparentAndNoSideIsNull() {
        const QImage image = renderTextImage(QString(), 30);
        QCOMPARE(image.size(), QSize(30, 30));
        QVERIFY(inkBounds(image).isEmpty());
        QVERIFY(renderTextImage(QStringLiteral("x"), 0).isNull());
        QVERIFY(renderTextImage(QStringLiteral("x"), -5).isNull());
    }
};

QTEST_MAIN(TextImageTest)
#include "TextImageTest.moc"
