#include "LoopbackFetch.h"
#include "platform/runtime/Logger.h"
#include "protocol/SQRLWebserver.h"

#include <atomic>
#include <future>
#include <mutex>
#include <QTest>
#include <thread>

using namespace signet;

namespace {

using Answer = testing::LoopbackAnswer;
using Headers = testing::LoopbackHeaders;

std::future<Answer> fetch(const QByteArray& target, Headers headers = {},
                          const QByteArray& method = QByteArrayLiteral("GET")) {
    return testing::loopbackFetch(target, std::move(headers), method);
}

QByteArray linkPath(const QByteArray& link, bool padded) {
    return testing::handOffPath(link, padded);
}

Answer await(std::future<Answer>& pending) {
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready,
                                 20000);
    }();
    if (pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return Answer{};
    return pending.get();
}

class RecordingDelegate final : public SQRLWebserverDelegateProtocol {
public:
    struct Call {
        URLComponents link;
        QUrl requestURL;
        WebserverResponseCompletion completion;
        std::optional<Browser> browser;
    };

    void didReceiveBrowserRequest(const URLComponents& link, const QUrl& requestURL,
                                  const WebserverResponseCompletion& completion,
                                  const std::optional<Browser>& browser) override {
        std::lock_guard lock(mutex);
        calls.push_back({link, requestURL, completion, browser});
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return calls.size();
    }

    std::mutex mutex;
    std::vector<Call> calls;
};

const char* chromeAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";

} // namespace

class SQRLWebserverTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void transparentGIF_data();
    void transparentGIF();
    void handOffReachesDelegate_data();
    void handOffReachesDelegate();
    void failurePages_data();
    void failurePages();
    void noTransactionWhenDelegateGone();
    void hostMustBeOurOwn_data();
    void hostMustBeOurOwn();
    void secondServerFailsToStart();
    void everyWaitingRequestIsAnswered();
    void postIsNotHandled();

private:
    std::shared_ptr<RecordingDelegate> delegate;
    std::unique_ptr<SQRLWebserver> server;
};

void SQRLWebserverTest::init() {
    delegate = std::make_shared<RecordingDelegate>();
    server = std::make_unique<SQRLWebserver>(delegate);
    QVERIFY(server->isRunning());
}

void SQRLWebserverTest::cleanup() {
    server.reset();
    delegate.reset();
}

void SQRLWebserverTest::transparentGIF_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("isGIF");
    QTest::newRow("query after the name") << QByteArray("/pixel.gif?t=1") << true;
    QTest::newRow("capitals") << QByteArray("/IMG.GIF") << true;
    QTest::newRow("any character before gif") << QByteArray("/x/yzgif") << true;
    QTest::newRow("no slash before") << QByteArray("/gif") << false;
    QTest::newRow("gif not last") << QByteArray("/gif.png") << false;
}

void SQRLWebserverTest::transparentGIF() {
    QFETCH(QByteArray, path);
    QFETCH(bool, isGIF);
    auto pending = fetch(path, {{"Origin", "https://example.com"}});
    const Answer answer = await(pending);
    QCOMPARE(answer.status, 200);
    if (isGIF) {
        QCOMPARE(answer.contentType, QByteArray("image/gif"));
        QVERIFY(answer.body.startsWith("GIF89a"));
    } else {
        QCOMPARE(answer.body, SQRLWebserver::refusalPage().body);
    }
    QTest::qWait(50);
    QCOMPARE(delegate->count(), std::size_t(0));
}

void SQRLWebserverTest::handOffReachesDelegate_data() {
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<bool>("padded");
    QTest::newRow("sqrl link, no padding") << QByteArray("sqrl://example.com/sqrl?nut=abc") << false;
    QTest::newRow("sqrl link, padded") << QByteArray("sqrl://example.com/sqrl?nut=abc") << true;
    QTest::newRow("any parseable link") << QByteArray("https://example.com/") << false;
}

void SQRLWebserverTest::handOffReachesDelegate() {
    QFETCH(QByteArray, link);
    QFETCH(bool, padded);
    const QByteArray path = linkPath(link, padded);
    auto pending = fetch(path, {{"User-Agent", chromeAgent}});
    QTRY_COMPARE_WITH_TIMEOUT(delegate->count(), std::size_t(1), 10000);
    // Nothing is sent until the transaction answers.
    QCOMPARE(pending.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);

    const RecordingDelegate::Call call = delegate->calls.front();
    QCOMPARE(call.link, QUrl(QString::fromLatin1(link)));
    QCOMPARE(call.requestURL, QUrl(QStringLiteral("http://localhost:25519") + QString::fromLatin1(path)));
    QCOMPARE(call.browser, std::optional(Browser::Chrome));

    const QUrl success("https://example.com/done?a=b c");
    call.completion(WebserverResponse::redirect(success));
    call.completion(WebserverResponse::html("second answer"));
    const Answer answer = await(pending);
    QCOMPARE(answer.status, 302);
    QCOMPARE(answer.location, QByteArray("https://example.com/done?a=b%20c"));
}

void SQRLWebserverTest::failurePages_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("origin");
    QTest::addColumn<QByteArray>("page");
    const QByteArray link = linkPath("sqrl://example.com/sqrl?nut=abc", false);
    QTest::newRow("origin header") << link << true << SQRLWebserver::refusalPage().body;
    QTest::newRow("unsplittable URL") << QByteArray("/%zz") << false << SQRLWebserver::rubbishPage().body;
    QTest::newRow("favicon") << QByteArray("/favicon.ico") << false << SQRLWebserver::undecodablePage().body;
    QTest::newRow("root") << QByteArray("/") << false << SQRLWebserver::undecodablePage().body;
    QTest::newRow("not UTF-8") << "/" + QByteArray("\xff\xfe\xfd").toBase64(QByteArray::Base64UrlEncoding)
                               << false << SQRLWebserver::undecodablePage().body;
    QTest::newRow("text with a space")
        << linkPath("sqrl://exa mple.com/?nut=1", false) << false << SQRLWebserver::invalidLinkPage().body;
}

void SQRLWebserverTest::failurePages() {
    QFETCH(QByteArray, path);
    QFETCH(bool, origin);
    QFETCH(QByteArray, page);
    Headers headers;
    if (origin)
        headers.append(std::pair(QByteArray("Origin"), QByteArray("null")));
    auto pending = fetch(path, headers);
    const Answer answer = await(pending);
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.contentType, QByteArray("text/html; charset=utf-8"));
    QCOMPARE(answer.body, page);
    QTest::qWait(50);
    QCOMPARE(delegate->count(), std::size_t(0));
}

void SQRLWebserverTest::noTransactionWhenDelegateGone() {
    delegate.reset();
    auto pending = fetch(linkPath("sqrl://example.com/sqrl?nut=abc", false));
    const Answer answer = await(pending);
    QCOMPARE(answer.body, SQRLWebserver::noTransactionPage().body);
}

void SQRLWebserverTest::hostMustBeOurOwn_data() {
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("served");
    QTest::newRow("localhost") << QByteArray("localhost:25519") << true;
    QTest::newRow("capitals") << QByteArray("LocalHost:25519") << true;
    QTest::newRow("IPv4 loopback") << QByteArray("127.0.0.1:25519") << true;
    QTest::newRow("IPv6 loopback") << QByteArray("[::1]:25519") << true;
    QTest::newRow("rebound name") << QByteArray("attacker.example:25519") << false;
    QTest::newRow("no port") << QByteArray("localhost") << false;
    QTest::newRow("other port") << QByteArray("localhost:80") << false;
}

void SQRLWebserverTest::hostMustBeOurOwn() {
    QFETCH(QByteArray, host);
    QFETCH(bool, served);
    for (const QByteArray& path :
         {QByteArray("/pixel.gif"), linkPath("sqrl://example.com/sqrl?nut=abc", false)}) {
        auto pending = fetch(path, {{"Host", host}});
        if (served && !path.endsWith(".gif")) {
            QTRY_COMPARE_WITH_TIMEOUT(delegate->count(), std::size_t(1), 10000);
            delegate->calls.front().completion(SQRLWebserver::closeTabPage());
        }
        const Answer answer = await(pending);
        QCOMPARE(answer.status, served ? 200 : 403);
    }
    QCOMPARE(delegate->count(), std::size_t(served ? 1 : 0));
}

void SQRLWebserverTest::secondServerFailsToStart() {
    LogCapture capture;
    auto otherDelegate = std::make_shared<RecordingDelegate>();
    SQRLWebserver second(otherDelegate);
    QVERIFY(!second.isRunning());
    QVERIFY(capture.contains(QStringLiteral("Failed to Start Webserver")));
    QVERIFY(server->isRunning());
    auto pending = fetch("/pixel.gif");
    QCOMPARE(await(pending).contentType, QByteArray("image/gif"));
}

void SQRLWebserverTest::everyWaitingRequestIsAnswered() {
    server->setAnswerBoundForTesting(std::chrono::milliseconds(300));
    auto bounded = fetch(linkPath("sqrl://example.com/sqrl?nut=abc", false));
    QCOMPARE(await(bounded).body, SQRLWebserver::noTransactionPage().body);

    server->setAnswerBoundForTesting(std::chrono::seconds(60));
    auto waiting = fetch(linkPath("sqrl://example.com/sqrl?nut=def", false));
    QTRY_COMPARE_WITH_TIMEOUT(delegate->count(), std::size_t(2), 10000);
    server.reset();
    const Answer answer = await(waiting);
    QCOMPARE(answer.body, SQRLWebserver::noTransactionPage().body);
    // A late answer from the transaction finds the channel answered and does nothing.
    delegate->calls.back().completion(SQRLWebserver::closeTabPage());
    QVERIFY(delegate->calls.back().completion.isAnswered());
}

void SQRLWebserverTest::postIsNotHandled() {
    auto pending = fetch(linkPath("sqrl://example.com/sqrl?nut=abc", false), {}, "POST");
    const Answer answer = await(pending);
    QVERIFY(answer.status >= 400);
    QTest::qWait(50);
    QCOMPARE(delegate->count(), std::size_t(0));
}

QTEST_GUILESS_MAIN(SQRLWebserverTest)
#include "SQRLWebserverTest.moc"
