/*
 * Checks the choice of still-photo capture format. A data-driven test feeds lists of offered sizes
 * and frame rates to largestStillFormat and compares the index it returns, with -1 standing for
 * none. A plain test checks largestResolution on bare sizes.
 */
#include "scanner/StillPhotoFormat_p.h"

#include <QTest>

using namespace ocelot;

using Offers = std::vector<CameraFormatOffer>;
Q_DECLARE_METATYPE(Offers)

class StillPhotoFormatTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void largestFormatIsChosen_data() {
        QTest::addColumn<Offers>("offers");
        QTest::addColumn<int>("chosen");
        // The formats of a common USB camera in the order it lists them: the largest frames come
        // last and only at a low rate.
        const Offers webcam{{{640, 480}, 30}, {{1280, 720}, 30}, {{1920, 1080}, 30},
                            {{320, 240}, 30}, {{2592, 1944}, 2}, {{1920, 1080}, 5}};
        // Index 4 is 2592x1944 at 2 frames per second. Area wins over rate, so the faster
        // 1920x1080 entries lose.
        QTest::newRow("a webcam's largest, however slow") << webcam << 4;
        QTest::newRow("the largest listed first") << Offers{{{3840, 2160}, 15}, {{1280, 720}, 60}} << 0;
        // All three have the same area, so the rate breaks the tie: 30 at index 1 beats 15 and 5.
        QTest::newRow("equal sizes: the faster")
            << Offers{{{1920, 1080}, 5}, {{1920, 1080}, 30}, {{1920, 1080}, 15}} << 1;
        // A wider frame is not larger when it holds fewer pixels.
        QTest::newRow("area, not width") << Offers{{{2560, 720}, 30}, {{1920, 1080}, 30}} << 1;
        // A default QSize is invalid and has no area, so the 640x480 entry at index 1 is picked.
        QTest::newRow("unknown sizes are passed over") << Offers{{{}, 30}, {{640, 480}, 30}} << 1;
        QTest::newRow("no formats") << Offers{} << -1;
        QTest::newRow("only unknown sizes") << Offers{{{}, 30}, {{0, 0}, 30}} << -1;
    }
    void largestFormatIsChosen() {
        QFETCH(Offers, offers);
        QFETCH(int, chosen);
        const std::optional<std::size_t> index = largestStillFormat(offers);
        // An empty optional maps to -1, so both outcomes compare against one int column.
        QCOMPARE(index ? int(*index) : -1, chosen);
    }

    void largestResolutionIsChosen() {
        QCOMPARE(largestResolution({{640, 480}, {2592, 1944}, {1920, 1080}}),
                 std::optional(QSize(2592, 1944)));
        QCOMPARE(largestResolution({{2560, 720}, {1920, 1080}}), std::optional(QSize(1920, 1080)));
        // 1600x1200 and 1200x1600 have the same area, and the first one listed is expected.
        QCOMPARE(largestResolution({{1600, 1200}, {1200, 1600}}), std::optional(QSize(1600, 1200)));
        QCOMPARE(largestResolution({}), std::nullopt);
        QCOMPARE(largestResolution({QSize()}), std::nullopt);
    }
};

QTEST_MAIN(StillPhotoFormatTest)
#include "StillPhotoFormatTest.moc"
