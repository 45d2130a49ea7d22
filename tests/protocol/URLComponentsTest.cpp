#include "protocol/URLComponents.h"
#include "identity/URLQuery.h"

#include <QTest>

using namespace signet;

class URLComponentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sqrlLinkCheck_data();
    void sqrlLinkCheck();
    void nutValue_data();
    void nutValue();
    void serverText_data();
    void serverText();
    void nextSQRLURL_data();
    void nextSQRLURL();
    void nextSQRLURLRefusesUnparsableQry();
    void hasSameNut_data();
    void hasSameNut();
};

void URLComponentsTest::sqrlLinkCheck_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isLink");
    QTest::newRow("plain link") << "sqrl://example.com/sqrl?nut=abc" << true;
    QTest::newRow("scheme qrl") << "qrl://example.com/sqrl?nut=abc" << false;
    QTest::newRow("scheme https") << "https://example.com/sqrl?nut=abc" << false;
    QTest::newRow("scheme in capitals") << "SQRL://example.com/sqrl?nut=abc" << false;
    QTest::newRow("scheme mixed case") << "Sqrl://example.com/sqrl?nut=abc" << false;
    QTest::newRow("no nut") << "sqrl://example.com/sqrl?can=xyz" << false;
    QTest::newRow("nut without value") << "sqrl://example.com/sqrl?nut" << false;
    QTest::newRow("empty nut passes") << "sqrl://example.com/sqrl?nut=" << true;
    QTest::newRow("no scheme") << "?nut=abc" << false;
    QTest::newRow("no host passes") << "sqrl:?nut=abc" << true;
    QTest::newRow("no query") << "sqrl://example.com/sqrl" << false;
    QTest::newRow("does not parse") << "sqrl://exa mple.com/sqrl?nut=abc" << false;
    QTest::newRow("empty text") << "" << false;
    QTest::newRow("first nut has no value") << "sqrl://example.com/?nut&nut=def" << false;
}

void URLComponentsTest::sqrlLinkCheck() {
    QFETCH(QString, text);
    QFETCH(bool, isLink);
    const auto link = sqrlURLComponents(text);
    QCOMPARE(link.has_value(), isLink);
    if (isLink)
        QCOMPARE(link->toString(QUrl::FullyEncoded), text);
}

void URLComponentsTest::nutValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QString>>("value");
    QTest::newRow("first of two") << "sqrl://e.com/?nut=abc&nut=def"
                                  << "nut" << std::optional<QString>("abc");
    QTest::newRow("first has no value") << "sqrl://e.com/?nut&nut=def"
                                        << "nut" << std::optional<QString>();
    QTest::newRow("names are exact") << "sqrl://e.com/?Nut=abc"
                                     << "nut" << std::optional<QString>();
    QTest::newRow("no query") << "sqrl://e.com/"
                              << "nut" << std::optional<QString>();
    QTest::newRow("other item") << "sqrl://e.com/?nut=abc&can=aHR0cA"
                                << "can" << std::optional<QString>("aHR0cA");
    QTest::newRow("value keeps later equals") << "sqrl://e.com/?x=a=b"
                                              << "x" << std::optional<QString>("a=b");
    QTest::newRow("decoded value") << "sqrl://e.com/?x=a%2Bb"
                                   << "x" << std::optional<QString>("a+b");
}

void URLComponentsTest::nutValue() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(std::optional<QString>, value);
    QCOMPARE(queryValue(QUrl(text), name), value);
}

void URLComponentsTest::serverText_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<std::optional<QString>>("text");
    // From the link's text as received: the same wherever the parser changes nothing.
    QTest::addColumn<std::optional<QString>>("asReceived");
    const auto same = [](const char* name, const char* link, std::optional<QString> text) {
        QTest::newRow(name) << QString::fromLatin1(link) << text << text;
    };
    same("with port", "sqrl://example.com:8443/sqrl?nut=abc", "sqrl://example.com:8443/sqrl?nut=abc");
    same("without port", "sqrl://example.com/sqrl?nut=abc", "sqrl://example.com/sqrl?nut=abc");
    same("fragment left out", "sqrl://example.com/sqrl?nut=abc#x", "sqrl://example.com/sqrl?nut=abc");
    same("user left out", "sqrl://me:pw@example.com/sqrl?nut=abc", "sqrl://example.com/sqrl?nut=abc");
    same("empty path", "sqrl://example.com?nut=abc", "sqrl://example.com?nut=abc");
    // The site signs what it issued, so escapes stay as they came.
    same("escapes kept", "sqrl://example.com/a%20b%2Fc?nut=a%2Bb&can=x%3Dy",
         "sqrl://example.com/a%20b%2Fc?nut=a%2Bb&can=x%3Dy");
    same("no host", "sqrl:?nut=abc", std::nullopt);
    same("no query", "sqrl://example.com/sqrl", std::nullopt);
    same("no scheme", "//example.com/sqrl?nut=abc", std::nullopt);
    QTest::newRow("capitals in the host")
        << "sqrl://Example.com/sqrl?nut=abc" << std::optional<QString>("sqrl://example.com/sqrl?nut=abc")
        << std::optional<QString>("sqrl://Example.com/sqrl?nut=abc");
    QTest::newRow("escapes the parser rewrites")
        << "sqrl://example.com/%7Eu/sq%72l?nut=a%2fb&x=%41"
        << std::optional<QString>("sqrl://example.com/~u/sqrl?nut=a%2Fb&x=A")
        << std::optional<QString>("sqrl://example.com/%7Eu/sq%72l?nut=a%2fb&x=%41");
    QTest::newRow("user with an escaped @") << "sqrl://me:p%40w@Example.com:8443/sqrl?nut=abc#x"
                                            << std::optional<QString>("sqrl://example.com:8443/sqrl?nut=abc")
                                            << std::optional<QString>("sqrl://Example.com:8443/sqrl?nut=abc");
}

void URLComponentsTest::serverText() {
    QFETCH(QString, link);
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<QString>, asReceived);
    QCOMPARE(signet::serverText(QUrl(link, QUrl::StrictMode)), text);
    QCOMPARE(signet::serverText(link), asReceived);
}

void URLComponentsTest::nextSQRLURL_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("qry");
    QTest::addColumn<QString>("next");
    QTest::newRow("path and query replaced") << "sqrl://example.com/sqrl?nut=abc&x=5"
                                             << "/cli.sqrl?nut=def"
                                             << "sqrl://example.com/cli.sqrl?nut=def";
    QTest::newRow("port and fragment stay") << "sqrl://example.com:8443/sqrl?nut=abc#f"
                                            << "/sqrl?nut=def"
                                            << "sqrl://example.com:8443/sqrl?nut=def#f";
    QTest::newRow("qry without query") << "sqrl://example.com/sqrl?nut=abc"
                                       << "/done"
                                       << "sqrl://example.com/done";
    QTest::newRow("escapes kept") << "sqrl://example.com/sqrl?nut=abc"
                                  << "/a%20b?nut=d%2Be"
                                  << "sqrl://example.com/a%20b?nut=d%2Be";
}

void URLComponentsTest::nextSQRLURL() {
    QFETCH(QString, link);
    QFETCH(QString, qry);
    QFETCH(QString, next);
    const QUrl result = signet::nextSQRLURL(QUrl(link), qry);
    QCOMPARE(result.toString(QUrl::FullyEncoded), next);
    QCOMPARE(result.hasQuery(), next.contains(QLatin1Char('?')));
}

void URLComponentsTest::nextSQRLURLRefusesUnparsableQry() {
    try {
        (void)signet::nextSQRLURL(QUrl("sqrl://example.com/sqrl?nut=abc"), "/sqrl?nut=d ef");
        QFAIL("a qry holding a space was accepted");
    } catch (const URLComponentsError& error) {
        QCOMPARE(error.code(), URLComponentsError::Code::UnableToGenerateNextSQRLURL);
    }
}

void URLComponentsTest::hasSameNut_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("both without nut") << "sqrl://e.com/x"
                                      << "sqrl://f.com/y?can=1" << true;
    QTest::newRow("one without nut") << "sqrl://e.com/x?nut=abc"
                                     << "sqrl://e.com/x" << false;
    QTest::newRow("other without nut") << "sqrl://e.com/x"
                                       << "sqrl://e.com/x?nut=abc" << false;
    QTest::newRow("same nut elsewhere") << "sqrl://e.com/x?nut=abc"
                                        << "sqrl://f.com/y?a=1&nut=abc" << true;
    QTest::newRow("different nut") << "sqrl://e.com/x?nut=abc"
                                   << "sqrl://e.com/x?nut=abd" << false;
    QTest::newRow("case counts") << "sqrl://e.com/x?nut=abc"
                                 << "sqrl://e.com/x?nut=ABC" << false;
}

void URLComponentsTest::hasSameNut() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(signet::hasSameNut(QUrl(a), QUrl(b)), same);
}

QTEST_GUILESS_MAIN(URLComponentsTest)
#include "URLComponentsTest.moc"
