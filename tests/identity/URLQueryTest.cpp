/*
 * Checks queryValue. It returns the percent-decoded value of the first query parameter with the
 * given name. It gives no value when that parameter is absent or the first one has no '='.
 */
#include <QTest>

#include "identity/URLQuery.h"

using namespace signet;

// Lets std::optional<QString> be a test-data column.
Q_DECLARE_METATYPE(std::optional<QString>)

class URLQueryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void queryValue_data();
    void queryValue();
};

void URLQueryTest::queryValue_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QString>>("value");
    using V = std::optional<QString>;
    QTest::newRow("present") << "sqrl://h/p?nut=abc&x=5"
                             << "x" << V("5");
    QTest::newRow("first of two") << "sqrl://h/p?x=1&x=2"
                                  << "x" << V("1");
    // Names match case-sensitively.
    QTest::newRow("case counts") << "sqrl://h/p?X=1"
                                 << "x" << V();
    QTest::newRow("absent") << "sqrl://h/p?nut=abc"
                            << "x" << V();
    QTest::newRow("no query") << "sqrl://h/p"
                              << "nut" << V();
    QTest::newRow("empty query") << "sqrl://h/p?"
                                 << "nut" << V();
    // "nut=" gives an empty string, while "nut" alone gives no value.
    QTest::newRow("empty value") << "sqrl://h/p?nut="
                                 << "nut" << V("");
    QTest::newRow("no value") << "sqrl://h/p?nut"
                              << "nut" << V();
    // The first occurrence decides, even when a later one has a value.
    QTest::newRow("first has no value, second has") << "sqrl://h/p?nut&nut=1"
                                                    << "nut" << V();
    // Both name and value are percent-decoded, so "n%75t" matches "nut" and "%3D" becomes '='.
    QTest::newRow("percent escapes") << "sqrl://h/p?n%75t=a%20b%3D"
                                     << "nut" << V("a b=");
    // '+' is kept as it is, not turned into a space.
    QTest::newRow("plus stays") << "sqrl://h/p?nut=a+b"
                                << "nut" << V("a+b");
    // Only the first '=' separates name from value.
    QTest::newRow("equals in value") << "sqrl://h/p?nut=a=b"
                                     << "nut" << V("a=b");
    // The fragment is not part of the last value.
    QTest::newRow("fragment not included") << "sqrl://h/p?nut=a#frag"
                                           << "nut" << V("a");
}

void URLQueryTest::queryValue() {
    QFETCH(QString, link);
    QFETCH(QString, name);
    QFETCH(std::optional<QString>, value);
    QCOMPARE(signet::queryValue(QUrl(link), name), value);
}

QTEST_GUILESS_MAIN(URLQueryTest)
#include "URLQueryTest.moc"
