/*
 * Exercises SQRLResponse::fromData. It takes a server reply body, base64url-decodes it into
 * CRLF-separated name=value lines, and either returns the parsed fields or throws
 * SQRLResponseError. The error carries a Code and, for hard errors, the TIF flags. A data-driven
 * table runs every rejection case in the parser's check order. Further tests cover the accepted
 * fields, the 2048-byte length bound, padded and unpadded input, the localized hard-error text,
 * TIF flag logging seen through LogCapture, and that the raw body is only logged as private.
 */
#include "protocol/SQRLResponse.h"
#include "platform/runtime/Logger.h"
#include "shared/LocalizedTexts.h"

#include <QTest>

using namespace signet;
using Code = SQRLResponseError::Code;

namespace {

// Produces the unpadded base64url form used for most bodies here; paddingAndOptionalValues builds
// the padded form itself to show that both are accepted.
QByteArray encode(const QByteArray& text) {
    return text.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A minimal accepted reply: the four required lines with tif=5. Its decoded length of 42 bytes is
// the starting point of the lengthLimit arithmetic.
const QByteArray goodLines = "ver=1\r\nnut=abc\r\ntif=5\r\nqry=/sqrl?nut=abc\r\n";

} // namespace

class SQRLResponseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checks_data();
    void checks();
    void parsesGoodReply();
    void lengthLimit();
    void paddingAndOptionalValues();
    void hardErrorDescription();
    void logsFlagsInOrder();
    void logsBodyAsPrivate();
};

// Every reply check, in the order the parser runs them.
void SQRLResponseTest::checks_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<Code>>("error");
    QTest::addColumn<quint64>("flags");
    // Rows with no expected error must parse, and their flags column is then compared with
    // reply.tif. Otherwise it is compared with the flags the error carries, which every row here
    // expects to be 0 except for HardError.
    const auto none = std::optional<Code>();
    QTest::newRow("empty body") << QByteArray() << std::optional(Code::ZeroLength) << quint64(0);
    // 2049 is one byte past the size that lengthLimit shows is still accepted.
    QTest::newRow("2049 bytes") << QByteArray(2049, 'A') << std::optional(Code::TooLong) << quint64(0);
    QTest::newRow("body not UTF-8") << QByteArray("\xff\xfe") << std::optional(Code::NotaUTF8String)
                                    << quint64(0);
    // A line feed, a space, and the '+' and '/' of standard base64 each make the body fail
    // base64url decoding rather than being skipped over.
    QTest::newRow("line break inside")
        << encode(goodLines).insert(8, '\n') << std::optional(Code::NotBase64URLEncoded) << quint64(0);
    QTest::newRow("blank inside") << QByteArray("dmVy PTE") << std::optional(Code::NotBase64URLEncoded)
                                  << quint64(0);
    QTest::newRow("standard alphabet")
        << QByteArray("ab+/") << std::optional(Code::NotBase64URLEncoded) << quint64(0);
    // UTF-8 is checked twice: once on the raw body and again on the decoded text.
    QTest::newRow("decoded not UTF-8")
        << encode("ver=1\r\n\xff\xfe\r\n") << std::optional(Code::NotaUTF8String) << quint64(0);
    QTest::newRow("no line at all") << encode("\r\n\r\n") << std::optional(Code::MissingVerParameter)
                                    << quint64(0);
    QTest::newRow("no ver") << encode("nut=abc\r\ntif=5\r\nqry=/q\r\n")
                            << std::optional(Code::MissingVerParameter) << quint64(0);
    // Only CRLF separates lines. With bare line feeds, everything after ver= stays in one line, so
    // ver is found but tif is not, and the reply fails at the tif check.
    QTest::newRow("bare line feeds") << encode("ver=1\nnut=abc\ntif=5\nqry=/sqrl?nut=abc\n")
                                     << std::optional(Code::MissingTIFParameter) << quint64(0);
    QTest::newRow("no tif") << encode("ver=1\r\nnut=abc\r\nqry=/q\r\n")
                            << std::optional(Code::MissingTIFParameter) << quint64(0);
    // tif must be plain hex that fits in 64 bits. Non-hex digits, a 0x prefix and a 17-digit value
    // are all reported as a missing tif, with no flags.
    QTest::newRow("tif not hex") << encode("ver=1\r\nnut=abc\r\ntif=xyz\r\nqry=/q\r\n")
                                 << std::optional(Code::MissingTIFParameter) << quint64(0);
    QTest::newRow("tif with 0x") << encode("ver=1\r\nnut=abc\r\ntif=0x5\r\nqry=/q\r\n")
                                 << std::optional(Code::MissingTIFParameter) << quint64(0);
    QTest::newRow("tif beyond 64 bits") << encode("ver=1\r\nnut=abc\r\ntif=10000000000000000\r\nqry=/q\r\n")
                                        << std::optional(Code::MissingTIFParameter) << quint64(0);
    // Fixes the order of the flag checks. tif=110 sets both 0x100 and 0x10 and is reported as an
    // unsupported function. tif=100 with no nut is reported as a bad association rather than a
    // missing nut. So both flag checks come before the nut check.
    QTest::newRow("not supported before bad association")
        << encode("ver=1\r\nnut=abc\r\ntif=110\r\nqry=/q\r\n")
        << std::optional(Code::UsedFunctionNotSupportedByServer) << quint64(0);
    QTest::newRow("bad association before missing nut")
        << encode("ver=1\r\ntif=100\r\nqry=/q\r\n") << std::optional(Code::BadIDAssociation) << quint64(0);
    // Hex digits are read in either case, and the HardError carries the parsed value, here 0xC4.
    QTest::newRow("client failure upper case") << encode("ver=1\r\nnut=abc\r\ntif=C4\r\nqry=/q\r\n")
                                               << std::optional(Code::HardError) << quint64(0xC4);
    QTest::newRow("client failure lower case") << encode("ver=1\r\nnut=abc\r\ntif=c4\r\nqry=/q\r\n")
                                               << std::optional(Code::HardError) << quint64(0xC4);
    // 0xE4 is 0xC4 plus the 0x20 bit, and with that extra bit the reply is accepted instead of
    // raising HardError.
    QTest::newRow("client failure with transient error passes")
        << encode("ver=1\r\nnut=abc\r\ntif=E4\r\nqry=/q\r\n") << none << quint64(0xE4);
    QTest::newRow("no nut") << encode("ver=1\r\ntif=5\r\nqry=/q\r\n")
                            << std::optional(Code::MissingNutParameter) << quint64(0);
    QTest::newRow("no qry") << encode("ver=1\r\nnut=abc\r\ntif=5\r\n")
                            << std::optional(Code::MissingQryParameter) << quint64(0);
    // 0x20D parses without error, and its full value is kept in reply.tif.
    QTest::newRow("disabled flag only logged")
        << encode("ver=1\r\nnut=abc\r\ntif=20D\r\nqry=/q\r\n") << none << quint64(0x20D);
    QTest::newRow("good") << encode(goodLines) << none << quint64(5);
}

// Each row is checked on whichever path fromData takes. An accepted reply fails if an error was
// expected. A thrown error is compared through caseName so that a mismatch prints readable names.
// The flags are compared on both paths.
void SQRLResponseTest::checks() {
    QFETCH(QByteArray, body);
    QFETCH(std::optional<Code>, error);
    QFETCH(quint64, flags);
    try {
        const SQRLResponse reply = SQRLResponse::fromData(body);
        QVERIFY2(!error, "the reply was accepted");
        QCOMPARE(reply.tif.rawValue(), flags);
    } catch (const SQRLResponseError& e) {
        // When no error was expected, the failure message names the code that was actually thrown.
        QVERIFY2(error, qPrintable(SQRLResponseError::caseName(e.code())));
        QCOMPARE(SQRLResponseError::caseName(e.code()), SQRLResponseError::caseName(*error));
        QCOMPARE(e.flags().rawValue(), flags);
    }
}

// responseData and bas64URLServerParameter both keep the body exactly as received, still encoded.
// Optional fields absent from the reply stay empty, and validate accepts the same body.
void SQRLResponseTest::parsesGoodReply() {
    const QByteArray body = encode(goodLines);
    const SQRLResponse reply = SQRLResponse::fromData(body);
    QCOMPARE(reply.responseData, body);
    QCOMPARE(reply.bas64URLServerParameter, QString::fromLatin1(body));
    QCOMPARE(reply.ver, QStringLiteral("1"));
    QCOMPARE(reply.nut, QStringLiteral("abc"));
    QCOMPARE(reply.tif, TIF(0x005));
    QCOMPARE(reply.qry, QStringLiteral("/sqrl?nut=abc"));
    QVERIFY(!reply.url && !reply.can && !reply.sin && !reply.suk && !reply.ask);
    QVERIFY(SQRLResponse::validate(body));
}

// goodLines plus sin= is 46 bytes, so the filler is 1536 - 46 - 2 = 1488 bytes and the decoded
// text is 1536 bytes. That is a multiple of 3, so it encodes to exactly 2048 characters with no
// padding. Together with the 2049-byte row in checks, this pins 2048 as the largest accepted body.
void SQRLResponseTest::lengthLimit() {
    QByteArray text = goodLines + "sin=";
    // base64 grows 3 bytes to 4: fill the decoded text so that the body is exactly 2048 bytes.
    text += QByteArray(2048 / 4 * 3 - text.size() - 2, 'x') + "\r\n";
    const QByteArray body = encode(text);
    QCOMPARE(body.size(), 2048);
    QCOMPARE(SQRLResponse::fromData(body).nut, QStringLiteral("abc"));
}

// A later duplicate overwrites an earlier one (nut becomes later), and a value may itself contain
// '=' (url keeps ?a=b). Unknown names and a line without '=' do not stop parsing. Padded and
// unpadded encodings of the same text give the same fields.
void SQRLResponseTest::paddingAndOptionalValues() {
    QByteArray lines =
        goodLines + "url=https://example.com/"
                    "?a=b\r\nnut=later\r\ncan=aHR0cA\r\nsuk=c3Vr\r\nask=YQ\r\nsin=0\r\nnoise=1\r\nflag\r\n";
    // A length divisible by 3 would encode without '='. Adding two bytes leaves a remainder of 2,
    // so the padded form ends in '=' and the padding path is really exercised.
    if (lines.size() % 3 == 0)
        lines += "\r\n";
    const QByteArray unpadded = encode(lines);
    const QByteArray padded = lines.toBase64(QByteArray::Base64UrlEncoding);
    QVERIFY(padded.endsWith('='));
    const SQRLResponse a = SQRLResponse::fromData(unpadded);
    const SQRLResponse b = SQRLResponse::fromData(padded);
    for (const SQRLResponse* reply : {&a, &b}) {
        QCOMPARE(reply->url, std::optional<QString>("https://example.com/?a=b"));
        QCOMPARE(reply->nut, QStringLiteral("later"));
        QCOMPARE(reply->can, std::optional<QString>("aHR0cA"));
        QCOMPARE(reply->suk, std::optional<QString>("c3Vr"));
        QCOMPARE(reply->ask, std::optional<QString>("YQ"));
        QCOMPARE(reply->sin, std::optional<QString>("0"));
    }
    // The stored parameter keeps the padding as it arrived.
    QCOMPARE(b.bas64URLServerParameter, QString::fromLatin1(padded));
}

// The hard-error text appends the tif as upper-case hex of at least two digits, so 0xC4 shows as
// C4 and 0x8 as 08. Other codes give their localized text with no suffix.
void SQRLResponseTest::hardErrorDescription() {
    try {
        (void)SQRLResponse::fromData(encode("ver=1\r\nnut=abc\r\ntif=c4\r\nqry=/q\r\n"));
        QFAIL("accepted");
    } catch (const SQRLResponseError& e) {
        QCOMPARE(e.localizedDescription(), Texts::HardError() + " Tif: C4");
    }
    QCOMPARE(SQRLResponseError(Code::HardError, TIF(0x80)).localizedDescription(),
             Texts::HardError() + " Tif: 80");
    QCOMPARE(SQRLResponseError(Code::HardError, TIF(0x8)).localizedDescription(),
             Texts::HardError() + " Tif: 08");
    QCOMPARE(SQRLResponseError(Code::TooLong).localizedDescription(), Texts::TooLong());
    QVERIFY(!Texts::TooLong().isEmpty());
}

// logFlags writes Info lines under the TIF category. The first line gives the value in decimal and
// as three-digit lower-case hex, then comes one named line per set bit in ascending order. For
// 0x005 that means bits 0x1 and 0x4.
void SQRLResponseTest::logsFlagsInOrder() {
    LogCapture capture;
    TIF(0x005).logFlags();
    QStringList tifLines;
    for (const LogLine& line : capture.lines()) {
        if (line.category == QLatin1String("TIF")) {
            QCOMPARE(line.level, LogLevel::Info);
            tifLines << line.message;
        }
    }
    QCOMPARE(tifLines, (QStringList{"Tif: 5 (0x005)", "Tif: SQRL_CURRENT_ID_MATCH", "Tif: SQRL_IP_MATCHED"}));

    // This capture starts after the first output was written, so it holds only the 0x3FF lines.
    // That is one header plus ten bit lines, eleven in all, ending with the name for the top bit
    // 0x200.
    LogCapture all;
    TIF(0x3FF).logFlags();
    QCOMPARE(all.lines().size(), std::size_t(11));
    QCOMPARE(all.lines().front().message, QStringLiteral("Tif: 1023 (0x3ff)"));
    QCOMPARE(all.lines().back().message, QStringLiteral("Tif: SQRL_IDENTITY_SUPERSEDED"));
}

// With private logging on, the body would be written in full, so the test only runs with it off.
// Then the reply must appear as Server Response <private>, and no captured line may contain the
// encoded body.
void SQRLResponseTest::logsBodyAsPrivate() {
    if (Logger::privateLoggingEnabled())
        QSKIP("private logging is switched on");
    LogCapture capture;
    const QByteArray body = encode(goodLines);
    (void)SQRLResponse::fromData(body);
    QVERIFY(capture.contains(QStringLiteral("Server Response <private>")));
    for (const LogLine& line : capture.lines())
        QVERIFY(!line.message.contains(QString::fromLatin1(body)));
}

QTEST_GUILESS_MAIN(SQRLResponseTest)
#include "SQRLResponseTest.moc"
