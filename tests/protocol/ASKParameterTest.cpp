/*
 * Table-driven tests of ASKParameter, which parses a '~'-separated list of base64url parts: a
 * question, then up to two buttons. Each part decodes to UTF-8 text, optionally followed by ';'
 * and a URL. Each parsed entry carries that text as its message, the URL if one was given, and
 * starts unselected. The refusal rows pin which ASKError code each malformed input raises. They
 * also show that the part count is checked before any decoding.
 */
#include "protocol/ASKParameter.h"

#include <QTest>

using namespace signet;
using Code = ASKParameter::ASKError::Code;

namespace {

// Encodes with the URL-safe alphabet, and pad chooses whether trailing '=' is kept. For example,
// the two bytes "ab" give three characters unpadded and four when padded.
QString b64(const QByteArray& text, bool pad = false) {
    return QString::fromLatin1(
        text.toBase64(pad ? QByteArray::Base64UrlEncoding
                          : QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

class ASKParameterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parses_data();
    void parses();
    void refuses_data();
    void refuses();
};

void ASKParameterTest::parses_data() {
    QTest::addColumn<QString>("ask");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("urls");
    // A part without ';' yields no URL; the test compares it as an empty string.
    QTest::newRow("question alone") << b64("Continue?") << QStringList{"Continue?"} << QStringList{""};
    QTest::newRow("question and two buttons")
        << b64("Agree?") + "~" + b64("Yes;https://example.com/yes") + "~" + b64("No")
        << QStringList{"Agree?", "Yes", "No"} << QStringList{"", "https://example.com/yes", ""};
    QTest::newRow("padded and unpadded alike")
        << b64("ab", true) + "~" + b64("ab") << QStringList{"ab", "ab"} << QStringList{"", ""};
    QTest::newRow("url-safe alphabet") << "fn5-Pz8_" << QStringList{"~~~???"} << QStringList{""};
    // The question part may also carry a URL after its ';'.
    QTest::newRow("question split at its semicolon")
        << b64("Sure;https://example.com/") << QStringList{"Sure"} << QStringList{"https://example.com/"};
    QTest::newRow("utf-8 text") << b64("Gr\xc3\xbc\xc3\x9f"
                                       "e")
                                << QStringList{QString::fromUtf8("Grüße")} << QStringList{""};
}

void ASKParameterTest::parses() {
    QFETCH(QString, ask);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, urls);
    const ASKParameter parameter(ask);
    QCOMPARE(parameter.buttons().size(), std::size_t(messages.size()));
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const auto& entry = parameter.buttons()[std::size_t(i)];
        QCOMPARE(entry.message, messages[i]);
        // A missing url becomes an empty QString, so one column can express both cases.
        QCOMPARE(entry.url ? entry.url->toString() : QString(), urls[i]);
        QVERIFY(!entry.selected);
    }
}

void ASKParameterTest::refuses_data() {
    QTest::addColumn<QString>("ask");
    QTest::addColumn<Code>("error");
    QTest::newRow("empty") << "" << Code::NoMessage;
    QTest::newRow("four valid parts")
        << b64("a") + "~" + b64("b") + "~" + b64("c") + "~" + b64("d") << Code::TooManyButtons;
    // Splitting at '~' gives four parts, one of them a blank. The result is TooManyButtons rather
    // than InvalidButtonEncoding, because the part count is checked first.
    QTest::newRow("four parts checked before decoding") << "~~ ~" << Code::TooManyButtons;
    QTest::newRow("blank in a part") << b64("Agree?") + "~" + "YW Jj" << Code::InvalidButtonEncoding;
    // '+' and '/' occur only in the standard alphabet, so the URL-safe decoding rejects this part.
    QTest::newRow("standard alphabet") << "ab+/" << Code::InvalidButtonEncoding;
    QTest::newRow("not UTF-8") << b64("\xff\xfe\xfd") << Code::InvalidButtonEncoding;
    QTest::newRow("button url does not parse")
        << b64("Q") + "~" + b64("Yes;http://exa mple.com") << Code::InvalidURLInButton;
    QTest::newRow("two semicolons") << b64("Q") + "~" + b64("Yes;https://e.com;x")
                                    << Code::InvalidCountofFieldsInButton;
    // The limit of one ';' applies to the question part as well as to buttons.
    QTest::newRow("question with two semicolons") << b64("a;b;c") << Code::InvalidCountofFieldsInButton;
}

void ASKParameterTest::refuses() {
    QFETCH(QString, ask);
    QFETCH(Code, error);
    // A row passes only if construction throws ASKError with the expected code; if construction
    // returns normally, QFAIL ends the row.
    try {
        const ASKParameter parameter(ask);
        QFAIL("accepted");
    } catch (const ASKParameter::ASKError& e) {
        QCOMPARE(e.code(), error);
    }
}

QTEST_GUILESS_MAIN(ASKParameterTest)
#include "ASKParameterTest.moc"
