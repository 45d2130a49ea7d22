/*
 * Checks that a client parameter turns its set fields into CRLF-terminated key=value lines in a
 * fixed order, starting with ver=1 and cmd. It also checks that its encoded value is unpadded
 * base64url of exactly that text. lines_data supplies rows of parameter and expected text, and
 * lines runs them. enumerationTexts checks the string conversions of the command, button and
 * option enumerations in both directions.
 */
#include "protocol/SQRLClientParameter.h"

#include <QTest>

using namespace signet;
using Cmd = SQRLClientParameter::Cmd;
using Btn = SQRLClientParameter::Btn;
using Option = SQRLClientParameter::Option;

namespace {

// Decodes with the URL-safe alphabet so that the test can compare the encoded value byte for byte
// with the plain text.
QByteArray decoded(const QString& encoded) {
    return QByteArray::fromBase64(encoded.toLatin1(), QByteArray::Base64UrlEncoding);
}

} // namespace

class SQRLClientParameterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lines_data();
    void lines();
    void enumerationTexts();
};

void SQRLClientParameterTest::lines_data() {
    QTest::addColumn<SQRLClientParameter>("parameter");
    QTest::addColumn<QByteArray>("text");

    // The parameter never sets cmd, yet the expected text has cmd=query, so query is the default
    // command. An empty option list writes no opt line at all.
    SQRLClientParameter query;
    query.idk = "IDK";
    query.opt = std::vector<Option>{};
    QTest::newRow("query, empty option list") << query << QByteArray("ver=1\r\ncmd=query\r\nidk=IDK\r\n");

    SQRLClientParameter noList = query;
    // Dropping the optional list entirely must give the same text as an empty list.
    noList.opt.reset();
    QTest::newRow("no option list") << noList << QByteArray("ver=1\r\ncmd=query\r\nidk=IDK\r\n");

    SQRLClientParameter options = query;
    // Options are joined with '~' in the order given, not sorted: cps then noiptest gives
    // opt=cps~noiptest.
    options.opt = std::vector<Option>{Option::cps, Option::noiptest};
    QTest::newRow("options in list order")
        << options << QByteArray("ver=1\r\ncmd=query\r\nidk=IDK\r\nopt=cps~noiptest\r\n");

    // Sets every field so the expected text pins the full order: ver, cmd, idk, pidk, suk, vuk,
    // btn, ins, pins, opt. Btn::two prints as the digit 2.
    SQRLClientParameter full;
    full.cmd = Cmd::ident;
    full.idk = "I";
    full.pidk = "P";
    full.suk = "S";
    full.vuk = "V";
    full.btn = Btn::two;
    full.ins = "N";
    full.pins = "Q";
    full.opt = std::vector<Option>{Option::noiptest};
    QTest::newRow("every field in order")
        << full
        << QByteArray("ver=1\r\ncmd=ident\r\nidk=I\r\npidk=P\r\nsuk=S\r\nvuk=V\r\nbtn=2\r\nins=N\r\npins="
                      "Q\r\nopt=noiptest\r\n");
}

void SQRLClientParameterTest::lines() {
    QFETCH(SQRLClientParameter, parameter);
    QFETCH(QByteArray, text);
    QCOMPARE(parameter.text().toUtf8(), text);
    const QString encoded = parameter.encodedValue();
    // Padding '=' and the standard-alphabet '+' and '/' must all be absent from the value. The
    // encoded string is printed on failure.
    QVERIFY2(!encoded.contains('=') && !encoded.contains('+') && !encoded.contains('/'), qPrintable(encoded));
    QCOMPARE(decoded(encoded), text);
}

void SQRLClientParameterTest::enumerationTexts() {
    const std::vector<std::pair<Cmd, QString>> cmds{{Cmd::query, "query"},
                                                    {Cmd::ident, "ident"},
                                                    {Cmd::disable, "disable"},
                                                    {Cmd::enable, "enable"},
                                                    {Cmd::remove, "remove"}};
    for (const auto& [cmd, text] : cmds) {
        QCOMPARE(toString(cmd), text);
        QCOMPARE(cmdFromString(text), std::optional(cmd));
    }
    // Parsing is case-sensitive, so 'Query' is rejected.
    QCOMPARE(cmdFromString("Query"), std::optional<Cmd>());
    QCOMPARE(btnFromString("1"), std::optional(Btn::one));
    // Only the shown button digits parse; '3' and the empty string give no value.
    QCOMPARE(btnFromString("3"), std::optional<Btn>());
    QCOMPARE(btnFromString(""), std::optional<Btn>());
    QCOMPARE(toString(Btn::zero), QStringLiteral("0"));
    QCOMPARE(optionFromString("sqrlonly"), std::optional(Option::sqrlonly));
    // Surrounding space is not trimmed, so 'noiptest ' fails to parse.
    QCOMPARE(optionFromString("noiptest "), std::optional<Option>());
    QCOMPARE(toString(Option::hardlock), QStringLiteral("hardlock"));
    QCOMPARE(toString(Option::suk), QStringLiteral("suk"));
}

QTEST_GUILESS_MAIN(SQRLClientParameterTest)
#include "SQRLClientParameterTest.moc"
