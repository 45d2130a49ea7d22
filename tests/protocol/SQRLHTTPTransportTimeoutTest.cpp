/*
 * Runs the transport with its default time-outs against a site that delays its reply by 12 s. The
 * request must end with a time-out error between 6.5 and 10 s after posting. The completion must
 * run exactly once, even after the site stops.
 */
#include "protocol/SQRLHTTPTransport.h"
#include "support/ExceptionOf.h"
#include "support/TestSQRLSite.h"

#include <atomic>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QTest>

using namespace signet;
using testing::TestSQRLSite;

// The transport's own time-outs, unshortened: a site that says nothing for longer than 7 s.
class SQRLHTTPTransportTimeoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void silentSiteEndsAfterSevenSeconds();
};

void SQRLHTTPTransportTimeoutTest::silentSiteEndsAfterSevenSeconds() {
    // Set here because this test class has no initTestCase.
    SQRLHTTPTransport::addTrustedCACertificatesForTesting(TestSQRLSite::trustedCACertificatePem());
    TestSQRLSite site;
    QVERIFY(site.start());
    site.setScenario(TestSQRLSite::Scenario::SlowReply);
    site.setReplyDelay(std::chrono::milliseconds(12000));
    const QString link = site.issueLink();

    std::atomic<int> calls{0};
    std::exception_ptr error;
    QElapsedTimer clock;
    clock.start();
    SQRLHTTPTransport transport;
    // The body's content does not matter, because the site holds its reply past the time-out.
    transport.post(QUrl(link), QStringLiteral("client=x&server=y&"),
                   [&](std::optional<SQRLResponse> reply, std::exception_ptr e) {
                       QVERIFY(!reply);
                       error = e;
                       ++calls;
                   });
    // The 11 s wait is shorter than the 12 s delay, so a call can only come from the time-out and
    // never from the site's reply.
    QTRY_COMPARE_WITH_TIMEOUT(calls.load(), 1, 11000);
    const qint64 elapsed = clock.elapsed();
    // The window around 7 s allows for timer slack while ruling out both an early failure and the
    // delayed reply.
    QVERIFY2(elapsed >= 6500 && elapsed < 10000, qPrintable(QString::number(elapsed)));
    const auto failure = testing::exceptionOf<SQRLHTTPError>(error);
    QVERIFY(failure);
    QCOMPARE(failure->code(), SQRLHTTPError::Code::NoResponseCode);
    QVERIFY(failure->serverError());
    QCOMPARE(failure->serverError()->code, int(QNetworkReply::TimeoutError));
    site.stop();
    // After the site stops, the completion must not be called again.
    QCOMPARE(calls.load(), 1);
}

QTEST_GUILESS_MAIN(SQRLHTTPTransportTimeoutTest)
#include "SQRLHTTPTransportTimeoutTest.moc"
