#include "scanner/Binary.h"
#include "scanner/BinaryError.h"

#include <QTest>

#include <functional>
#include <limits>

using namespace ocelot;

namespace {

std::optional<BinaryError::Code> errorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const BinaryError& error) {
        return error.code();
    }
    return std::nullopt;
}

using Bytes = std::vector<std::uint8_t>;
using Read = std::function<void(Binary&)>;
using OptionalCode = std::optional<BinaryError::Code>;

} // namespace

Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(Read)
Q_DECLARE_METATYPE(OptionalCode)

class BinaryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void absoluteReads() {
        const Binary reader(Bytes{0xA5});
        QCOMPARE(reader.bit(0), 1);
        QCOMPARE(reader.bit(1), 0);
        QCOMPARE(reader.bit(7), 1);
        QCOMPARE(reader.bits(BitRange{0, 4}), std::uint64_t(10));
        QCOMPARE(reader.bits(4, 4), std::uint64_t(5));
        QCOMPARE(reader.bits(BitRange{3, 3}), std::uint64_t(0));
        QCOMPARE(reader.byte(0), std::uint8_t(0xA5));

        const Binary pair(QByteArray("\x4F\x30", 2));
        QCOMPARE(pair.bytes(0, 2), (Bytes{0x4F, 0x30}));
        QCOMPARE(pair.bytes(1, 0), Bytes{});
        QCOMPARE(pair.bytesValue(0, 2), std::uint64_t(0x4F30));
        QCOMPARE(pair.readingOffset(), 0);
    }

    void sequentialReads() {
        Binary reader(Bytes{0xA5});
        QCOMPARE(reader.nextBits(4), std::uint64_t(10));
        QCOMPARE(reader.nextBits(4), std::uint64_t(5));
        QCOMPARE(reader.readingOffset(), 8);
        QVERIFY(reader.bitsWithInternalOffsetAvailable(0));
        QVERIFY(!reader.bitsWithInternalOffsetAvailable(1));

        Binary pair(Bytes{0x4F, 0x30});
        pair.setReadingOffset(4);
        QCOMPARE(pair.nextBytes(1), Bytes{0xF3});
        QCOMPARE(pair.readingOffset(), 12);
        QCOMPARE(pair.nextBytes(0), Bytes{});
        QCOMPARE(pair.readingOffset(), 12);
    }

    // Only the last 64 positions of a range count: a 70-position range ignores its first 6.
    void longRangeKeepsItsLast64Bits() {
        Bytes bytes(9, 0x00);
        bytes[0] = 0xFC; // positions 0 to 5 set, outside the last 64 of 0..70
        bytes[8] = 0x03; // positions 70 and 71, outside the range
        const Binary reader(bytes);
        QCOMPARE(reader.bits(BitRange{0, 70}), std::uint64_t(0));
        bytes[0] = 0xFE; // position 6 is the top bit of the result
        QCOMPARE(Binary(bytes).bits(BitRange{0, 70}), std::uint64_t(1) << 63);
        QCOMPARE(Binary(Bytes(9, 0xFF)).bits(BitRange{0, 70}), ~std::uint64_t(0));
    }

    // Every failed read is a defined error and leaves the offset where it was.
    void readsOutsideTheBytesFail_data() {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<Read>("read");
        QTest::addColumn<OptionalCode>("error");
        using C = BinaryError::Code;
        const Bytes one{0xA5};
        QTest::newRow("5 bits from no bytes")
            << Bytes{} << qint64(0) << Read([](Binary& b) { (void)b.nextBits(5); })
            << OptionalCode(C::BitsUnavailable);
        QTest::newRow("one bit past the end")
            << one << qint64(4) << Read([](Binary& b) { (void)b.nextBits(5); })
            << OptionalCode(C::BitsUnavailable);
        QTest::newRow("negative bit count")
            << one << qint64(0) << Read([](Binary& b) { (void)b.nextBits(-1); })
            << OptionalCode(C::BitsUnavailable);
        QTest::newRow("offset before the start")
            << one << qint64(-8) << Read([](Binary& b) { (void)b.nextBits(4); })
            << OptionalCode(C::BitsUnavailable);
        QTest::newRow("a byte over a boundary")
            << one << qint64(1) << Read([](Binary& b) { (void)b.nextBytes(1); })
            << OptionalCode(C::BytesUnavailable);
        QTest::newRow("a count that would overflow") << one << qint64(0) << Read([](Binary& b) {
            (void)b.nextBytes(std::numeric_limits<std::int64_t>::max() / 4);
        }) << OptionalCode(C::BytesUnavailable);
        QTest::newRow("bit past the end")
            << one << qint64(0) << Read([](Binary& b) { (void)b.bit(8); }) << OptionalCode(C::OutOfRange);
        QTest::newRow("negative bit")
            << one << qint64(0) << Read([](Binary& b) { (void)b.bit(-1); }) << OptionalCode(C::OutOfRange);
        QTest::newRow("byte past the end")
            << one << qint64(0) << Read([](Binary& b) { (void)b.byte(1); }) << OptionalCode(C::OutOfRange);
        QTest::newRow("range past the end") << one << qint64(0) << Read([](Binary& b) {
            (void)b.bits(BitRange{4, 9});
        }) << OptionalCode(C::OutOfRange);
        QTest::newRow("reversed range") << one << qint64(0) << Read([](Binary& b) {
            (void)b.bits(BitRange{4, 2});
        }) << OptionalCode(C::OutOfRange);
        QTest::newRow("bytes past the end")
            << one << qint64(0) << Read([](Binary& b) { (void)b.bytes(0, 2); })
            << OptionalCode(C::OutOfRange);
        QTest::newRow("value of bytes past the end")
            << one << qint64(0) << Read([](Binary& b) { (void)b.bytesValue(1, 1); })
            << OptionalCode(C::OutOfRange);
    }
    void readsOutsideTheBytesFail() {
        QFETCH(Bytes, bytes);
        QFETCH(qint64, offset);
        QFETCH(Read, read);
        QFETCH(OptionalCode, error);
        Binary reader(bytes);
        reader.setReadingOffset(offset);
        QCOMPARE(errorOf([&] { read(reader); }), error);
        QCOMPARE(reader.readingOffset(), offset);
    }

    void failureMessages() {
        QCOMPARE(BinaryError(BinaryError::Code::BitsUnavailable).message(),
                 QStringLiteral("Couldn't extract Bits."));
        QCOMPARE(BinaryError(BinaryError::Code::BytesUnavailable).message(),
                 QStringLiteral("Couldn't extract Bytes."));
    }
};

QTEST_GUILESS_MAIN(BinaryTest)
#include "BinaryTest.moc"
