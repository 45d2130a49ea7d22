/*
 * Tests S4IDFlags, a 16-bit flag set whose empty value is 0x01F3 rather than 0. Default
 * construction, an empty initializer list and an empty sequence all give 0x01F3, while a raw 0 is
 * not empty. Building from elements ORs them into the default. The set operations act on the raw
 * bits and are checked against hand-worked values. insert, remove and update return a pair or an
 * optional that reports the bits involved, and the in-place forms change one set step by step.
 */
#include <QTest>

#include "identity/S4IDFlags.h"

#include <vector>

using namespace signet;

class S4IDFlagsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyIsTheDefaultSet();
    void literalAndSequenceForms();
    void namedBits();
    void setAlgebra_data();
    void setAlgebra();
    void insert();
    void remove();
    void update();
    void inPlaceForms();
};

void S4IDFlagsTest::emptyIsTheDefaultSet() {
    QCOMPARE(S4IDFlags().rawValue(), 0x01F3);
    QVERIFY(S4IDFlags().isEmpty());
    // A raw value of 0 is not the empty set.
    QVERIFY(!S4IDFlags(std::uint16_t{0}).isEmpty());
    QVERIFY(S4IDFlags(std::uint16_t{0x01F3}) == S4IDFlags());
}

void S4IDFlagsTest::literalAndSequenceForms() {
    // One element is spelled as a list: clang 14 copies a braced single value of the class's own
    // type where GCC calls the list constructor.
    QCOMPARE(S4IDFlags(std::initializer_list<S4IDFlags>{S4IDFlags(std::uint16_t{0x0004})}).rawValue(),
             0x01F7);
    QCOMPARE((S4IDFlags{}).rawValue(), 0x01F3);
    // 0x01F3 | 0x0004 | 0x0008 = 0x01FF.
    QCOMPARE((S4IDFlags{S4IDFlags::sqrlonly, S4IDFlags::hardlock}).rawValue(), 0x01FF);
    const std::vector<S4IDFlags> elements{S4IDFlags::hardlock, S4IDFlags(std::uint16_t{0x8000})};
    // 0x01F3 | 0x0008 | 0x8000 = 0x81FB; an empty sequence leaves the default.
    QCOMPARE(S4IDFlags::fromSequence(elements).rawValue(), 0x81FB);
    QCOMPARE(S4IDFlags::fromSequence(std::vector<S4IDFlags>{}).rawValue(), 0x01F3);
}

void S4IDFlagsTest::namedBits() {
    QCOMPARE(S4IDFlags::sqrlonly.rawValue(), 0x0004);
    QCOMPARE(S4IDFlags::hardlock.rawValue(), 0x0008);
    QCOMPARE(S4IDFlags::mitmWarn.rawValue(), 0x0010);
    QCOMPARE(S4IDFlags::nonCPSwarn.rawValue(), 0x0100);
    const S4IDFlags defaults;
    // 0x0010 and 0x0100 are bits of 0x01F3, while 0x0004 and 0x0008 are not.
    QVERIFY(defaults.contains(S4IDFlags::mitmWarn) && defaults.contains(S4IDFlags::nonCPSwarn));
    QVERIFY(!defaults.contains(S4IDFlags::sqrlonly) && !defaults.contains(S4IDFlags::hardlock));
}

void S4IDFlagsTest::setAlgebra_data() {
    QTest::addColumn<quint16>("s");
    QTest::addColumn<quint16>("m");
    QTest::addColumn<quint16>("unionValue");
    QTest::addColumn<quint16>("intersectionValue");
    QTest::addColumn<quint16>("xorValue");
    QTest::addColumn<quint16>("subtracted");
    QTest::addColumn<bool>("contains");
    QTest::addColumn<bool>("isSubset");
    QTest::addColumn<bool>("isDisjoint");
    // Disjointness compares the intersection with 0x01F3, the empty value, not with 0.
    QTest::newRow("default and 0x000C") << quint16(0x01F3) << quint16(0x000C) << quint16(0x01FF) << quint16(0)
                                        << quint16(0x01FF) << quint16(0x01F3) << false << false << false;
    // The intersection is 0x01F3, equal to the empty value, so these sets count as disjoint even
    // though they share bits; 0x01F3 ^ 0xFFFF = 0xFE0C.
    QTest::newRow("default and all bits")
        << quint16(0x01F3) << quint16(0xFFFF) << quint16(0xFFFF) << quint16(0x01F3) << quint16(0xFE0C)
        << quint16(0) << false << true << true;
    // Reversed, the full set contains the default, and subtracting the default leaves 0xFE0C.
    QTest::newRow("all bits and default")
        << quint16(0xFFFF) << quint16(0x01F3) << quint16(0xFFFF) << quint16(0x01F3) << quint16(0xFE0C)
        << quint16(0xFE0C) << true << false << true;
    // 0x01F3 & 0x0010 = 0x0010, so the default contains the bit, and subtracting it gives 0x01E3.
    QTest::newRow("mitm bit") << quint16(0x01F3) << quint16(0x0010) << quint16(0x01F3) << quint16(0x0010)
                              << quint16(0x01E3) << quint16(0x01E3) << true << false << false;
}

void S4IDFlagsTest::setAlgebra() {
    QFETCH(quint16, s);
    QFETCH(quint16, m);
    const S4IDFlags a(s);
    const S4IDFlags b(m);
    QTEST(a.unionWith(b).rawValue(), "unionValue");
    QTEST(a.intersection(b).rawValue(), "intersectionValue");
    QTEST(a.symmetricDifference(b).rawValue(), "xorValue");
    QTEST(a.subtracting(b).rawValue(), "subtracted");
    QTEST(a.contains(b), "contains");
    // isSuperset shares the contains column, so the two must always agree.
    QTEST(a.isSuperset(b), "contains");
    QTEST(a.isSubset(b), "isSubset");
    QTEST(a.isDisjoint(b), "isDisjoint");
}

void S4IDFlagsTest::insert() {
    S4IDFlags flags;
    const auto first = flags.insert(S4IDFlags::sqrlonly);
    QVERIFY(first.first);
    // insert returns whether the bits were new, together with the member; 0x01F3 | 0x0004 =
    // 0x01F7.
    QVERIFY(first.second == S4IDFlags::sqrlonly);
    QCOMPARE(flags.rawValue(), 0x01F7);
    const auto second = flags.insert(S4IDFlags::sqrlonly);
    // Inserting the same bit again reports false and leaves the value unchanged.
    QVERIFY(!second.first);
    QVERIFY(second.second == S4IDFlags::sqrlonly);
    QCOMPARE(flags.rawValue(), 0x01F7);
}

void S4IDFlagsTest::remove() {
    S4IDFlags flags;
    // Removing the empty value gives no result.
    QVERIFY(!flags.remove(S4IDFlags()).has_value());
    QCOMPARE(flags.rawValue(), 0x01F3);
    const auto removed = flags.remove(S4IDFlags::mitmWarn);
    QVERIFY(removed.has_value());
    // The removed part is the intersection 0x0010, and 0x01F3 & ~0x0010 = 0x01E3.
    QCOMPARE(removed->rawValue(), 0x0010);
    QCOMPARE(flags.rawValue(), 0x01E3);
    // Removing an absent bit leaves an intersection of 0, which is not the empty value.
    const auto absent = flags.remove(S4IDFlags::hardlock);
    QVERIFY(absent.has_value());
    QCOMPARE(absent->rawValue(), 0);
    QCOMPARE(flags.rawValue(), 0x01E3);
}

void S4IDFlagsTest::update() {
    S4IDFlags flags(std::uint16_t{0x01F3});
    // update ORs in the member and returns the earlier overlap. Here 0x01F3 & 0xFFFF equals the
    // empty value, which is reported as nothing.
    QVERIFY(!flags.update(S4IDFlags(std::uint16_t{0xFFFF})).has_value());
    QCOMPARE(flags.rawValue(), 0xFFFF);
    S4IDFlags other;
    const auto previous = other.update(S4IDFlags::sqrlonly);
    QVERIFY(previous.has_value());
    // 0x01F3 & 0x0004 = 0 is a real value, not the empty one, so it is returned.
    QCOMPARE(previous->rawValue(), 0);
    QCOMPARE(other.rawValue(), 0x01F7);
}

void S4IDFlagsTest::inPlaceForms() {
    S4IDFlags flags;
    flags.formUnion(S4IDFlags::hardlock);
    // 0x01F3 | 0x0008 = 0x01FB.
    QCOMPARE(flags.rawValue(), 0x01FB);
    flags.subtract(S4IDFlags::nonCPSwarn);
    // 0x01FB & ~0x0100 = 0x00FB.
    QCOMPARE(flags.rawValue(), 0x00FB);
    flags.formSymmetricDifference(S4IDFlags(std::uint16_t{0x00FF}));
    // 0x00FB ^ 0x00FF = 0x0004.
    QCOMPARE(flags.rawValue(), 0x0004);
    flags.formIntersection(S4IDFlags::sqrlonly);
    // Intersecting with sqrlonly keeps 0x0004 unchanged.
    QCOMPARE(flags.rawValue(), 0x0004);
}

QTEST_GUILESS_MAIN(S4IDFlagsTest)
#include "S4IDFlagsTest.moc"
