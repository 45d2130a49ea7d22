#include "protocol/TransactionStructure.h"
#include "identity/URLQuery.h"
#include "platform/net/FakeReachabilityProvider.h"
#include "platform/net/ReachabilityFlags.h"
#include "platform/runtime/Resolver.h"
#include "protocol/CompositionRoot.h"
#include "protocol/TransactionStructure_p.h"

#include <QTest>

using namespace signet;
using Option = SQRLClientParameter::Option;
using Options = std::vector<Option>;

namespace {

QUrl link(const QString& text) {
    return QUrl(text, QUrl::StrictMode);
}

SQRLResponse reply(const QString& qry, const QString& extra = {}) {
    const QByteArray text = ("ver=1\r\nnut=n\r\ntif=5\r\nqry=" + qry + "\r\n" + extra).toUtf8();
    return SQRLResponse::fromData(
        text.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

WebserverResponseCompletion recordingCompletion(std::vector<std::optional<WebserverResponse>>& answers) {
    return WebserverResponseCompletion(
        [&answers](std::optional<WebserverResponse> r) { answers.push_back(std::move(r)); });
}

} // namespace

class TransactionStructureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { registerServices(Resolver::mainContainer()); }
    void initialState();
    void cancelAddress_data();
    void cancelAddress();
    void stashAppendsNextNut();
    void stashKeepsReplyStagedOnBadQry();
    void stashOnEmptyPile();
    void commitTwiceKeepsFirstReply();
    void attachBrowserRequestAndSuccessAddress();
    void attachUnknownNutChangesNothing();
    void cpsDoneURL();
    void cleanup();
    void clientOptions_data();
    void clientOptions();
    void clientOptionsWhenReachabilityFails();
    void completionAnswersOnce();
};

void TransactionStructureTest::initialState() {
    const TransactionStructure t(QStringLiteral("sqrl://example.com/sqrl?nut=abc"), true);
    QCOMPARE(t.operationQueue,
             (std::vector{SQRLClientParameter::Cmd::query, SQRLClientParameter::Cmd::ident}));
    QCOMPARE(t.archivedIdentity, 1);
    QCOMPARE(t.nutPile.size(), std::size_t(1));
    QCOMPARE(t.nutPile[0].sqrlURL, link("sqrl://example.com/sqrl?nut=abc"));
    QVERIFY(!t.nutPile[0].webserverResponseCompletion && !t.nutPile[0].cpsRequestURL &&
            !t.nutPile[0].successURL);
    QVERIFY(!t.lastResponse && !t.stagedResponse && !t.selectedButton);
    QCOMPARE(t.retries, 0);
    QVERIFY(t.sameDevice);
    QVERIFY(!t.cps && !t.nagged);
    QCOMPARE(t.numAuths, 0);
    QVERIFY(t.userRequestedCPSProtection && t.userRequestedMITMProtection);
    QVERIFY(!TransactionStructure(QStringLiteral("sqrl://example.com/sqrl?nut=abc"), false).sameDevice);
}

void TransactionStructureTest::cancelAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QUrl>>("cancel");
    QTest::newRow("no can") << "sqrl://e.com/sqrl?nut=abc" << std::optional<QUrl>();
    QTest::newRow("can as address") << "sqrl://e.com/sqrl?nut=abc&can=https://e.com/c"
                                    << std::optional(QUrl("https://e.com/c"));
    QTest::newRow("can without value") << "sqrl://e.com/sqrl?nut=abc&can" << std::optional<QUrl>();
}

void TransactionStructureTest::cancelAddress() {
    QFETCH(QString, text);
    QFETCH(std::optional<QUrl>, cancel);
    const TransactionStructure t(text, false);
    QCOMPARE(t.nutPile[0].cancelURL, cancel);
}

void TransactionStructureTest::stashAppendsNextNut() {
    TransactionStructure t(QStringLiteral("sqrl://example.com:8443/sqrl?nut=abc"), false);
    t.stash(reply("/cli.sqrl?nut=def"));
    QCOMPARE(t.nutPile.size(), std::size_t(2));
    const QUrl second = t.nutPile[1].sqrlURL;
    QCOMPARE(second.scheme(), QStringLiteral("sqrl"));
    QCOMPARE(second.host(), QStringLiteral("example.com"));
    QCOMPARE(second.port(), 8443);
    QCOMPARE(second.path(), QStringLiteral("/cli.sqrl"));
    QCOMPARE(queryValue(second, "nut"), std::optional<QString>("def"));
    QVERIFY(t.stagedResponse);
    QVERIFY(!t.lastResponse);
    QCOMPARE(t.commitStagedResponse(), std::optional(second));
    QCOMPARE(t.lastResponse->qry, QStringLiteral("/cli.sqrl?nut=def"));
    QVERIFY(!t.stagedResponse);
}

void TransactionStructureTest::stashKeepsReplyStagedOnBadQry() {
    TransactionStructure t(QStringLiteral("sqrl://example.com/sqrl?nut=abc"), false);
    QVERIFY_THROWS_EXCEPTION(URLComponentsError, t.stash(reply("/sqrl?nut=d ef")));
    QCOMPARE(t.nutPile.size(), std::size_t(1));
    QVERIFY(t.stagedResponse);
    QCOMPARE(t.stagedResponse->qry, QStringLiteral("/sqrl?nut=d ef"));
}

void TransactionStructureTest::stashOnEmptyPile() {
    TransactionStructure t(QStringLiteral("sqrl://example.com/sqrl?nut=abc"), false);
    t.nutPile.clear();
    try {
        t.stash(reply("/sqrl?nut=def"));
        QFAIL("stashed on an empty pile");
    } catch (const TransactionStructure::Errors& e) {
        QCOMPARE(e.code(), TransactionStructure::Errors::Code::UnableToGetPreviousNut);
    }
    QVERIFY(t.stagedResponse);
    QCOMPARE(t.commitStagedResponse(), std::optional<QUrl>());
    QVERIFY(t.lastResponse);
    QVERIFY(!t.lastSuccessURL());
}

void TransactionStructureTest::commitTwiceKeepsFirstReply() {
    TransactionStructure t(QStringLiteral("sqrl://example.com/sqrl?nut=abc"), false);
    QCOMPARE(t.commitStagedResponse(), std::optional(link("sqrl://example.com/sqrl?nut=abc")));
    QVERIFY(!t.lastResponse);
    t.stash(reply("/sqrl?nut=def"));
    (void)t.commitStagedResponse();
    (void)t.commitStagedResponse();
    QVERIFY(t.lastResponse);
    QCOMPARE(t.lastResponse->qry, QStringLiteral("/sqrl?nut=def"));
}

void TransactionStructureTest::attachBrowserRequestAndSuccessAddress() {
    TransactionStructure t(QStringLiteral("sqrl://example.com/sqrl?nut=abc&can=https://e.com/old"), true);
    t.stash(reply("/sqrl?nut=def"));
    std::vector<std::optional<WebserverResponse>> answers;
    const QUrl request("http://localhost:25519/c3FybDovL2V4YW1wbGUuY29tL3Nxcmw_bnV0PWFiYw");
    t.attach(link("sqrl://example.com/sqrl?nut=abc"), recordingCompletion(answers), request, std::nullopt,
             QUrl("https://e.com/cancel"));
    QVERIFY(t.cps);
    QVERIFY(t.nutPile[0].webserverResponseCompletion);
    QCOMPARE(t.nutPile[0].cpsRequestURL, std::optional(request));
    QCOMPARE(t.nutPile[0].cancelURL, std::optional(QUrl("https://e.com/cancel")));
    QVERIFY(!t.lastSuccessURL());

    // The ident reply's address goes to the last cluster; the first keeps the browser's request.
    t.stash(reply("/sqrl?nut=ghi"));
    t.attach(std::nullopt, std::nullopt, std::nullopt, QUrl("https://example.com/welcome"), std::nullopt);
    QCOMPARE(t.nutPile.size(), std::size_t(3));
    QCOMPARE(t.lastSuccessURL(), std::optional(QUrl("https://example.com/welcome")));
    QVERIFY(t.nutPile[0].webserverResponseCompletion);
    QVERIFY(!t.nutPile[2].webserverResponseCompletion);
    QVERIFY(!t.nutPile[2].cancelURL);
    QVERIFY(t.cps);
    QVERIFY(answers.empty());
}

void TransactionStructureTest::attachUnknownNutChangesNothing() {
    TransactionStructure t(QStringLiteral("sqrl://example.com/sqrl?nut=abc"), true);
    std::vector<std::optional<WebserverResponse>> answers;
    t.attach(link("sqrl://example.com/sqrl?nut=zzz"), recordingCompletion(answers),
             QUrl("http://localhost:25519/x"), std::nullopt, std::nullopt);
    QVERIFY(!t.cps);
    QVERIFY(!t.nutPile[0].webserverResponseCompletion);
    QVERIFY(!t.nutPile[0].cpsRequestURL);
    QVERIFY(!t.cpsDoneURL());
}

void TransactionStructureTest::cpsDoneURL() {
    TransactionStructure t(QStringLiteral("sqrl://example.com/sqrl?nut=abc"), true);
    QVERIFY(!t.cpsDoneURL());
    std::vector<std::optional<WebserverResponse>> answers;
    t.attach(std::nullopt, recordingCompletion(answers), QUrl("http://localhost:25519/c3FybDovL2E"),
             std::nullopt, std::nullopt);
    QCOMPARE(t.cpsDoneURL(), std::optional(QUrl("http://localhost:25519/c3FybDovL2E#Done")));
}

void TransactionStructureTest::cleanup() {
    transaction_p::setReachabilityProviderForTesting(nullptr);
}

void TransactionStructureTest::clientOptions_data() {
    QTest::addColumn<bool>("cellular");
    QTest::addColumn<bool>("sameDevice");
    QTest::addColumn<bool>("browserWaits");
    QTest::addColumn<bool>("cpsProtection");
    QTest::addColumn<bool>("mitmProtection");
    QTest::addColumn<Options>("options");
    QTest::newRow("this computer, browser waits")
        << false << true << true << true << true << Options{Option::cps};
    QTest::newRow("MITM protection off")
        << false << true << true << true << false << Options{Option::cps, Option::noiptest};
    QTest::newRow("spoofing protection off") << false << true << true << false << true << Options{};
    QTest::newRow("no browser request") << false << true << false << true << true << Options{};
    QTest::newRow("scanned, never cps") << false << false << true << true << true << Options{};
    QTest::newRow("scanned, MITM off")
        << false << false << true << true << false << Options{Option::noiptest};
    QTest::newRow("cellular, scanned, MITM on")
        << true << false << true << true << true << Options{Option::noiptest};
    QTest::newRow("cellular, this computer, MITM on")
        << true << true << true << true << true << Options{Option::cps};
    QTest::newRow("cellular, this computer, MITM off")
        << true << true << true << true << false << Options{Option::cps, Option::noiptest};
}

void TransactionStructureTest::clientOptions() {
    QFETCH(bool, cellular);
    QFETCH(bool, sameDevice);
    QFETCH(bool, browserWaits);
    QFETCH(bool, cpsProtection);
    QFETCH(bool, mitmProtection);
    QFETCH(Options, options);
    const std::uint32_t flags = ReachabilityFlag::Reachable | (cellular ? ReachabilityFlag::IsWWAN : 0);
    transaction_p::setReachabilityProviderForTesting(std::make_shared<FakeReachabilityProvider>(flags));
    TransactionStructure t(QStringLiteral("sqrl://example.com/sqrl?nut=abc"), sameDevice);
    std::vector<std::optional<WebserverResponse>> answers;
    if (browserWaits)
        t.attach(std::nullopt, recordingCompletion(answers), QUrl("http://localhost:25519/x"), std::nullopt,
                 std::nullopt);
    t.userRequestedCPSProtection = cpsProtection;
    t.userRequestedMITMProtection = mitmProtection;
    QCOMPARE(t.clientOptions(), options);
}

void TransactionStructureTest::clientOptionsWhenReachabilityFails() {
    auto provider =
        std::make_shared<FakeReachabilityProvider>(ReachabilityFlag::Reachable | ReachabilityFlag::IsWWAN);
    provider->failReadings(5);
    transaction_p::setReachabilityProviderForTesting(provider);
    const TransactionStructure t(QStringLiteral("sqrl://example.com/sqrl?nut=abc"), false);
    QCOMPARE(t.clientOptions(), Options{});
}

void TransactionStructureTest::completionAnswersOnce() {
    std::vector<std::optional<WebserverResponse>> answers;
    const WebserverResponseCompletion completion = recordingCompletion(answers);
    const WebserverResponseCompletion copy = completion;
    QVERIFY(!copy.isAnswered());
    copy(WebserverResponse::redirect(QUrl("https://example.com/welcome")));
    completion(WebserverResponse::html("<p>closed</p>"));
    QVERIFY(completion.isAnswered());
    QCOMPARE(answers.size(), std::size_t(1));
    QCOMPARE(answers[0]->statusCode, 302);
    QCOMPARE(answers[0]->headers.value(0).second, QByteArray("https://example.com/welcome"));
}

QTEST_GUILESS_MAIN(TransactionStructureTest)
#include "TransactionStructureTest.moc"
