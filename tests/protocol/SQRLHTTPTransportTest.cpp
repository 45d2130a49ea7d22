/*
 * Drives the HTTPS transport against a local test site. The site issues links, plays a chosen
 * scenario and records each request it receives. Each test starts a site, builds a signed body and
 * posts it through the helper post. It then waits up to 15 s for the completion's call count to
 * reach 1 before inspecting the reply or the exception. initTestCase makes the test CA trusted
 * once for all tests, and cleanup restores the default time-outs after each one. Outcome records,
 * under a mutex, the completion's arguments, the thread it ran on and how many times it ran.
 */
#include "protocol/SQRLHTTPTransport.h"
#include "identity/URLQuery.h"
#include "platform/runtime/Logger.h"
#include "platform/runtime/NotificationCenter.h"
#include "shared/LocalizedTexts.h"
#include "support/ExceptionOf.h"
#include "support/TestSQRLSite.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <QNetworkReply>
#include <QTest>
#include <QThread>
#include <sodium.h>

using namespace signet;
using testing::exceptionOf;
using testing::TestSQRLSite;
using Scenario = TestSQRLSite::Scenario;

namespace {

// Unpadded base64url, the encoding the body uses for its client, server and ids fields.
QString b64(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A signed query body made with libsodium alone, so the transport is tested on its own.
QString signedQueryBody(const QString& link) {
    // A fresh key pair for each call; its public half becomes the idk, so the site can check ids
    // against the key named in the client field.
    unsigned char pk[crypto_sign_ed25519_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_ed25519_SECRETKEYBYTES];
    crypto_sign_ed25519_keypair(pk, sk);
    const QString client = b64(
        "ver=1\r\ncmd=query\r\nidk=" + b64(QByteArray(reinterpret_cast<char*>(pk), 32)).toLatin1() + "\r\n");
    const QString server = b64(link.toUtf8());
    // The signed message is the encoded client field directly followed by the encoded server
    // field, with nothing between them. The 64-byte signature encodes to 86 characters.
    const QByteArray message = (client + server).toLatin1();
    unsigned char sig[crypto_sign_ed25519_BYTES];
    crypto_sign_ed25519_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.constData()),
                                 static_cast<unsigned long long>(message.size()), sk);
    // Fields go in client, server, ids order, and the body ends with '&'.
    return "client=" + client + "&server=" + server +
           "&ids=" + b64(QByteArray(reinterpret_cast<char*>(sig), 64)) + "&";
}

// Shared between the test thread and whichever thread runs the completion. calls is atomic so that
// QTRY can poll it without taking the mutex.
struct Outcome {
    std::mutex mutex;
    std::atomic<int> calls{0};
    std::optional<SQRLResponse> reply;
    std::exception_ptr error;
    bool onMainThread = false;
    // Expires once the transport has let go of the completion, which then cannot run again.
    std::weak_ptr<void> handedOut;

    SQRLTransportProtocol::Completion completion() {
        // Once completion returns, the lambda holds the only strong reference to token. handedOut
        // therefore expires exactly when every copy of the completion has been destroyed.
        auto token = std::make_shared<int>(0);
        handedOut = token;
        return [this, token](std::optional<SQRLResponse> r, std::exception_ptr e) {
            std::lock_guard lock(mutex);
            reply = std::move(r);
            error = e;
            // Records whether the completion ran on the application's main thread;
            // postsToHttpsFormWithHeaders expects that it did not.
            onMainThread = QThread::currentThread() == qApp->thread();
            ++calls;
        };
    }
};

} // namespace

class SQRLHTTPTransportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void postsToHttpsFormWithHeaders();
    void replyErrors_data();
    void replyErrors();
    void overlongReplyIsCutShort_data();
    void overlongReplyIsCutShort();
    void httpStatus_data();
    void httpStatus();
    void certificateOfAnotherCAIsRefused();
    void redirects_data();
    void redirects();
    void refusedConnection();
    void timeouts_data();
    void timeouts();
    void linkWithoutHostIsNotSent();
    void logsEndpointAndBodyAsPrivate();

private:
    // The transport is local to this helper and is destroyed when post returns, so a later
    // completion must still arrive without it.
    void post(const QString& link, const QString& body, Outcome& outcome);
};

void SQRLHTTPTransportTest::initTestCase() {
    QVERIFY(sodium_init() >= 0);
    // Lets the transport accept the test site's certificate; certificateOfAnotherCAIsRefused
    // depends on this trust covering only this CA.
    SQRLHTTPTransport::addTrustedCACertificatesForTesting(TestSQRLSite::trustedCACertificatePem());
}

void SQRLHTTPTransportTest::cleanup() {
    // Empty values restore the transport's own time-outs, so a shortened pair set in timeouts
    // cannot carry over into later tests.
    SQRLHTTPTransport::setTimeoutsForTesting({}, {});
}

void SQRLHTTPTransportTest::post(const QString& link, const QString& body, Outcome& outcome) {
    SQRLHTTPTransport transport;
    transport.useragent = QStringLiteral("Signet test agent 1.0");
    transport.post(QUrl(link), body, outcome.completion());
}

void SQRLHTTPTransportTest::postsToHttpsFormWithHeaders() {
    TestSQRLSite site;
    QVERIFY(site.start());
    site.setScenario(Scenario::NewUser);
    const QString link = site.issueLink();
    const QString body = signedQueryBody(link);

    std::vector<std::optional<QString>> progress;
    std::mutex progressMutex;
    // Records each progress notification for this post. A payload that is not a pair with an empty
    // fraction is stored as 'bad payload', so the final comparison fails.
    auto observation = NotificationCenter::defaultCenter().addObserver(
        "precentProgressIndicator", [&](const Notification& n) {
            std::lock_guard lock(progressMutex);
            const auto* payload =
                std::any_cast<std::pair<std::optional<float>, std::optional<QString>>>(&n.object);
            progress.push_back(payload && !payload->first ? payload->second
                                                          : std::optional<QString>("bad payload"));
        });

    Outcome outcome;
    post(link, body, outcome);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.calls.load(), 1, 15000);
    // Waits until the transport drops the completion, then checks the count again to show that it
    // did not run a second time before release.
    QTRY_VERIFY(outcome.handedOut.expired());
    QCOMPARE(outcome.calls.load(), 1);
    QVERIFY2(!outcome.error, outcome.error ? "an error came back" : "");
    QVERIFY(outcome.reply);
    QVERIFY(!outcome.onMainThread);
    QCOMPARE(outcome.reply->tif, TIF(0x004));

    const auto requests = site.requests();
    QCOMPARE(requests.size(), std::size_t(1));
    const auto& seen = requests.front();
    QCOMPARE(seen.path, QStringLiteral("/sqrl"));
    // The site saw the link's nut, so the POST kept the link's query.
    QCOMPARE(seen.nut, *queryValue(QUrl(link), "nut"));
    QCOMPARE(seen.userAgent, QStringLiteral("Signet test agent 1.0"));
    QCOMPARE(seen.contentType, QStringLiteral("application/x-www-form-urlencoded"));
    // Replies come uncompressed, so none can unfold past the reply limit.
    QCOMPARE(seen.acceptEncoding, QStringLiteral("identity"));
    QCOMPARE(seen.body, body.toUtf8());
    // serverMatches and ids are the site's own checks of the server field and of the signature.
    QVERIFY(seen.serverMatches);
    QCOMPARE(seen.ids, TestSQRLSite::Check::Valid);
    // The reply keeps the body the site sent, unchanged.
    QCOMPARE(outcome.reply->responseData, seen.replyBody);
    {
        std::lock_guard lock(progressMutex);
        // Exactly one progress notification is expected, with only the label set.
        QCOMPARE(progress, (std::vector<std::optional<QString>>{QStringLiteral("Network Request")}));
    }
}

// Each scenario makes the site send one malformed reply, which must be rejected with the matching
// code and no reply. Two rows share NotaUTF8String: once for the raw bytes and once for the
// base64url-decoded bytes.
void SQRLHTTPTransportTest::replyErrors_data() {
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<SQRLResponseError::Code>("error");
    using Code = SQRLResponseError::Code;
    QTest::newRow("empty body") << Scenario::ReplyZeroLength << Code::ZeroLength;
    QTest::newRow("too long") << Scenario::ReplyTooLong << Code::TooLong;
    QTest::newRow("not UTF-8") << Scenario::ReplyNotUTF8 << Code::NotaUTF8String;
    QTest::newRow("not base64url") << Scenario::ReplyNotBase64URL << Code::NotBase64URLEncoded;
    QTest::newRow("decoded not UTF-8") << Scenario::ReplyDecodedNotUTF8 << Code::NotaUTF8String;
    QTest::newRow("no ver") << Scenario::ReplyMissingVer << Code::MissingVerParameter;
    QTest::newRow("no nut") << Scenario::ReplyMissingNut << Code::MissingNutParameter;
    QTest::newRow("no tif") << Scenario::ReplyMissingTIF << Code::MissingTIFParameter;
    QTest::newRow("no qry") << Scenario::ReplyMissingQry << Code::MissingQryParameter;
    QTest::newRow("bad association") << Scenario::ReplyBadIDAssociation << Code::BadIDAssociation;
    QTest::newRow("not supported") << Scenario::ReplyFunctionNotSupported
                                   << Code::UsedFunctionNotSupportedByServer;
    QTest::newRow("client failure") << Scenario::ReplyHardError << Code::HardError;
}

void SQRLHTTPTransportTest::replyErrors() {
    QFETCH(Scenario, scenario);
    QFETCH(SQRLResponseError::Code, error);
    TestSQRLSite site;
    QVERIFY(site.start());
    site.setScenario(scenario);
    const QString link = site.issueLink();
    Outcome outcome;
    post(link, signedQueryBody(link), outcome);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.calls.load(), 1, 15000);
    QVERIFY(!outcome.reply);
    // The HTTP exchange itself succeeds here, so the error must be a response error rather than a
    // transport one.
    const auto failure = exceptionOf<SQRLResponseError>(outcome.error);
    QVERIFY(failure);
    QCOMPARE(failure->code(), error);
}

void SQRLHTTPTransportTest::overlongReplyIsCutShort_data() {
    QTest::addColumn<Scenario>("scenario");
    // A huge body sent in chunks and one with a declared length must both be stopped.
    QTest::newRow("chunked") << Scenario::ReplyHugeChunked;
    QTest::newRow("declared length") << Scenario::ReplyHugeDeclared;
}

void SQRLHTTPTransportTest::overlongReplyIsCutShort() {
    QFETCH(Scenario, scenario);
    TestSQRLSite site;
    QVERIFY(site.start());
    site.setScenario(scenario);
    const QString link = site.issueLink();
    Outcome outcome;
    post(link, signedQueryBody(link), outcome);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.calls.load(), 1, 15000);
    // Only what the connection's buffers took before the abort was ever sent.
    const std::size_t sent = site.hugeBytesSent();
    // The site counts the bytes it wrote. Staying under a sixteenth of the full reply shows the
    // transport aborted rather than reading to the end.
    QVERIFY2(sent < TestSQRLSite::hugeReplyLength / 16, qPrintable(QString::number(sent)));
    QVERIFY(!outcome.reply);
    const auto failure = exceptionOf<SQRLResponseError>(outcome.error);
    QVERIFY(failure);
    QCOMPARE(failure->code(), SQRLResponseError::Code::TooLong);
}

void SQRLHTTPTransportTest::httpStatus_data() {
    QTest::addColumn<int>("status");
    // Every listed status is refused, including 201, which is a success status.
    QTest::newRow("404") << 404;
    QTest::newRow("500") << 500;
    QTest::newRow("201") << 201;
    QTest::newRow("403") << 403;
}

void SQRLHTTPTransportTest::httpStatus() {
    QFETCH(int, status);
    TestSQRLSite site;
    QVERIFY(site.start());
    site.setScenario(Scenario::HTTPError);
    site.setHTTPStatus(status);
    const QString link = site.issueLink();
    Outcome outcome;
    post(link, signedQueryBody(link), outcome);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.calls.load(), 1, 15000);
    const auto error = exceptionOf<SQRLHTTPError>(outcome.error);
    QVERIFY(error);
    QCOMPARE(error->code(), SQRLHTTPError::Code::UnsupportedHTTPResponse);
    // The error keeps the response, so its status can be read back.
    QCOMPARE(error->response()->statusCode, status);
    QCOMPARE(error->localizedDescription(),
             std::optional(QStringLiteral("HTTP Response Code: (%1) unsupported").arg(status)));
}

void SQRLHTTPTransportTest::certificateOfAnotherCAIsRefused() {
    // The site presents a certificate from a CA that the test never trusted.
    TestSQRLSite site(TestSQRLSite::Certificate::OtherCA);
    QVERIFY(site.start());
    const QString link = site.issueLink();
    Outcome outcome;
    post(link, signedQueryBody(link), outcome);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.calls.load(), 1, 15000);
    const auto error = exceptionOf<SQRLHTTPError>(outcome.error);
    QVERIFY(error);
    QCOMPARE(error->code(), SQRLHTTPError::Code::NoResponseCode);
    QVERIFY(error->serverError());
    QCOMPARE(error->serverError()->kind, SQRLHTTPError::SessionError::Kind::CertificateNotVerified);
    // What a person can check first, the network layer's own words after it.
    QCOMPARE(error->localizedDescription(), std::optional(Texts::SiteCertificateNotVerified() + " (" +
                                                          error->serverError()->networkDescription + ")"));
    QVERIFY(error->serverError()->networkDescription.contains("SSL handshake failed"));
    // Guards that the localized text resolves, rather than falling back to its key name.
    QVERIFY(!Texts::SiteCertificateNotVerified().contains("SiteCertificateNotVerified"));
    // The handshake fails before any HTTP request, so the site records nothing.
    QVERIFY(site.requests().empty());
}

void SQRLHTTPTransportTest::redirects_data() {
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<bool>("followed");
    // A redirect on the same origin is followed. A redirect to another port is refused, which
    // leaves the 307 as the only request.
    QTest::newRow("same origin") << Scenario::RedirectSameOrigin << true;
    QTest::newRow("another port") << Scenario::RedirectToOtherPort << false;
}

void SQRLHTTPTransportTest::redirects() {
    QFETCH(Scenario, scenario);
    QFETCH(bool, followed);
    TestSQRLSite site;
    QVERIFY(site.start());
    site.setScenario(scenario);
    const QString link = site.issueLink();
    const QString body = signedQueryBody(link);
    Outcome outcome;
    post(link, body, outcome);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.calls.load(), 1, 15000);
    const auto requests = site.requests();
    if (followed) {
        QVERIFY(outcome.reply);
        QCOMPARE(requests.size(), std::size_t(2));
        QCOMPARE(requests[1].path, QStringLiteral("/sqrl-moved"));
        // The body is sent again unchanged and its signature still verifies, as a 307 keeps both
        // the method and the body.
        QCOMPARE(requests[1].body, body.toUtf8());
        QCOMPARE(requests[1].ids, TestSQRLSite::Check::Valid);
    } else {
        const auto error = exceptionOf<SQRLHTTPError>(outcome.error);
        QVERIFY(error);
        QCOMPARE(error->code(), SQRLHTTPError::Code::NoResponseCode);
        QCOMPARE(requests.size(), std::size_t(1));
        QCOMPARE(requests[0].status, 307);
    }
}

void SQRLHTTPTransportTest::refusedConnection() {
    // The site is started and destroyed inside this block, so nothing listens on its port by the
    // time of the post.
    int port = 0;
    QString link;
    {
        TestSQRLSite site;
        QVERIFY(site.start());
        port = site.port();
        link = site.issueLink();
    }
    QVERIFY(port > 0);
    Outcome outcome;
    // The body need not be valid, because the connection is refused before any request is sent.
    post(link, "client=x&", outcome);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.calls.load(), 1, 15000);
    const auto error = exceptionOf<SQRLHTTPError>(outcome.error);
    QVERIFY(error);
    QCOMPARE(error->code(), SQRLHTTPError::Code::NoResponseCode);
    QVERIFY(error->serverError());
    QCOMPARE(error->serverError()->kind, SQRLHTTPError::SessionError::Kind::Unreachable);
    QCOMPARE(error->localizedDescription(),
             std::optional(Texts::SiteUnreachable() + " (" + error->serverError()->networkDescription + ")"));
    QVERIFY(!Texts::SiteUnreachable().contains("SiteUnreachable"));
}

void SQRLHTTPTransportTest::timeouts_data() {
    QTest::addColumn<int>("requestMs");
    QTest::addColumn<int>("resourceMs");
    // Each row tests one timer alone: first a 300 ms request timer with a long resource timer,
    // then a long request timer with a 400 ms resource timer. The site waits 3 s before replying,
    // so either row must end under 2.5 s.
    QTest::newRow("no progress") << 300 << 30000;
    QTest::newRow("whole exchange") << 7000 << 400;
}

void SQRLHTTPTransportTest::timeouts() {
    QFETCH(int, requestMs);
    QFETCH(int, resourceMs);
    SQRLHTTPTransport::setTimeoutsForTesting(std::chrono::milliseconds(requestMs),
                                             std::chrono::milliseconds(resourceMs));
    TestSQRLSite site;
    QVERIFY(site.start());
    site.setScenario(Scenario::SlowReply);
    site.setReplyDelay(std::chrono::milliseconds(3000));
    const QString link = site.issueLink();
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    post(link, signedQueryBody(link), outcome);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.calls.load(), 1, 15000);
    QVERIFY2(clock.elapsed() < 2500, "the time-out did not end the request");
    const auto error = exceptionOf<SQRLHTTPError>(outcome.error);
    QVERIFY(error);
    QCOMPARE(error->code(), SQRLHTTPError::Code::NoResponseCode);
    QVERIFY(error->serverError());
    // Either timer shows up as QNetworkReply::TimeoutError.
    QCOMPARE(error->serverError()->code, int(QNetworkReply::TimeoutError));
    // Our own timers ended it: no network text follows.
    QCOMPARE(error->localizedDescription(), std::optional(Texts::SiteTimedOut()));
    QVERIFY(!Texts::SiteTimedOut().contains("SiteTimedOut"));
    // Stops the site, which still had a delayed reply pending, then checks that the completion was
    // not called a second time.
    site.stop();
    QCOMPARE(outcome.calls.load(), 1);
}

void SQRLHTTPTransportTest::linkWithoutHostIsNotSent() {
    Outcome outcome;
    // A link with no host fails at once. The completion runs before post returns, so the count is
    // checked without waiting.
    post("sqrl:?nut=abc", "client=x&", outcome);
    QCOMPARE(outcome.calls.load(), 1);
    const auto error = exceptionOf<SQRLHTTPError>(outcome.error);
    QVERIFY(error);
    QCOMPARE(error->code(), SQRLHTTPError::Code::NoResponseCode);
}

void SQRLHTTPTransportTest::logsEndpointAndBodyAsPrivate() {
    // The assertions below only hold while private logging is off.
    if (Logger::privateLoggingEnabled())
        QSKIP("private logging is switched on");
    TestSQRLSite site;
    QVERIFY(site.start());
    site.setScenario(Scenario::HTTPError);
    const QString link = site.issueLink();
    // Captures log lines from here on; the HTTPError scenario gives a quick, failing exchange.
    LogCapture capture;
    Outcome outcome;
    post(link, "client=secret-looking&", outcome);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.calls.load(), 1, 15000);
    QVERIFY(capture.contains("POST Endpoint <private>"));
    QVERIFY(capture.contains("POST Body <private>"));
    for (const LogLine& line : capture.lines()) {
        QVERIFY(!line.message.contains("secret-looking"));
        // The port would reveal the endpoint, so no line may contain it.
        QVERIFY(!line.message.contains(QString::number(site.port())));
    }
}

QTEST_GUILESS_MAIN(SQRLHTTPTransportTest)
#include "SQRLHTTPTransportTest.moc"
