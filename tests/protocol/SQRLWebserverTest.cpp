/*
 * Drives SQRLWebserver, the loopback HTTP server on SQRL_HTTP_PORT, over real sockets. Requests go
 * out through fetch and LoopbackClient, while RecordingDelegate records each hand-off the server
 * passes to didReceiveBrowserRequest, together with the completion that answers the browser. init
 * starts a fresh server for every test and requires it to be running; cleanup destroys it before
 * the delegate. Tests cover the GIF probe, the held hand-off and its single answer, the HTML
 * failure pages, Host checks, refusal of bodies and malformed heads, binding of both loopback
 * families, limits on waiting requests, timeouts, and answers that arrive too late.
 */
#include "protocol/SQRLWebserver.h"
#include "platform/net/EmbeddedHttpServer.h"
#include "platform/runtime/Logger.h"
#include "support/LoopbackFetch.h"
#include "support/MainQueue.h"

#include <atomic>
#include <future>
#include <mutex>
#include <QElapsedTimer>
#include <QTest>
#include <thread>

using namespace signet;

namespace {

using Answer = testing::LoopbackAnswer;
using Headers = testing::LoopbackHeaders;

// Returns a future so the test can keep acting while the request is still open, for example by
// answering a hand-off that the server is holding.
std::future<Answer> fetch(const QByteArray& target, Headers headers = {},
                          const QByteArray& method = QByteArrayLiteral("GET")) {
    return testing::loopbackFetch(target, std::move(headers), method);
}

// Builds the hand-off path for a link. handOffReachesDelegate runs it both with and without
// padding and expects the same link to reach the delegate either way.
QByteArray linkPath(const QByteArray& link, bool padded) {
    return testing::handOffPath(link, padded);
}

// QTRY macros return from the enclosing function on failure, so the wait sits in a void lambda.
// The second readiness check then returns an empty Answer instead of blocking in get() when the
// 20-second wait ran out.
Answer await(std::future<Answer>& pending) {
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready,
                                 20000);
    }();
    if (pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return Answer{};
    return pending.get();
}

// Stores every call instead of answering it, so each test decides when, and whether, the
// completion is invoked.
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
    // Takes the lock so the test's polling does not race with the server appending a call.
    std::size_t count() {
        std::lock_guard lock(mutex);
        return calls.size();
    }

    std::mutex mutex;
    std::vector<Call> calls;
};

using Client = testing::LoopbackClient;
using Family = Client::Family;
// Bound on how long a raw client waits for an answer; the refusal, timeout and flood tests all
// require the server to answer within it.
constexpr std::chrono::seconds kPromptly{3};

// A listening socket of another program, with the options such programs commonly set.
class ForeignListener {
public:
    // Binds the loopback address of the given family on SQRL_HTTP_PORT and listens. A failure of
    // socket, bind or listen only leaves isListening false, which is all the tests read.
    explicit ForeignListener(Family family) {
        const bool v4 = family == Family::IPv4;
        fd_ = ::socket(v4 ? AF_INET : AF_INET6, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in a4{};
        a4.sin_family = AF_INET;
        a4.sin_port = htons(SQRLWebserver::SQRL_HTTP_PORT);
        a4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sockaddr_in6 a6{};
        a6.sin6_family = AF_INET6;
        a6.sin6_port = htons(SQRLWebserver::SQRL_HTTP_PORT);
        a6.sin6_addr = in6addr_loopback;
        const int bound = v4 ? ::bind(fd_, reinterpret_cast<sockaddr*>(&a4), sizeof(a4))
                             : ::bind(fd_, reinterpret_cast<sockaddr*>(&a6), sizeof(a6));
        listening_ = bound == 0 && ::listen(fd_, 4) == 0;
    }
    ~ForeignListener() { ::close(fd_); }
    ForeignListener(const ForeignListener&) = delete;
    ForeignListener& operator=(const ForeignListener&) = delete;
    [[nodiscard]] bool isListening() const { return listening_; }

private:
    int fd_ = -1;
    bool listening_ = false;
};

// Builds a raw hand-off request head. extraHeaders must end in CRLF and is placed before the blank
// line that closes the head.
QByteArray handOffRequest(const QByteArray& nut, const QByteArray& extraHeaders = {}) {
    return "GET " + linkPath("sqrl://example.com/sqrl?nut=" + nut, false) +
           " HTTP/1.1\r\nHost: localhost:25519\r\n" + extraHeaders + "\r\n";
}

// A desktop browser user agent; handOffReachesDelegate expects the server to report it as
// Browser::Chrome.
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
    void bothLoopbackAddressesAreHeld_data();
    void bothLoopbackAddressesAreHeld();
    void addressHeldByAnotherFailsTheStart_data();
    void addressHeldByAnotherFailsTheStart();
    void refusedRequests_data();
    void refusedRequests();
    void slowAndWaitingClientsStarveNobody();
    void silentConnectionTimesOut();
    void departedBrowserIsReleased();

private:
    std::shared_ptr<RecordingDelegate> delegate;
    std::unique_ptr<SQRLWebserver> server;
};

void SQRLWebserverTest::init() {
    delegate = std::make_shared<RecordingDelegate>();
    server = std::make_unique<SQRLWebserver>(delegate);
    QVERIFY(server->isRunning());
}

// The server goes first, so it is stopped before the delegate it hands requests to is released.
void SQRLWebserverTest::cleanup() {
    server.reset();
    delegate.reset();
}

// A path counts as the GIF probe when it ends in gif, in any case, with at least one character
// between the last slash and gif, and any query is ignored. /gif and /gif.png fail that rule.
void SQRLWebserverTest::transparentGIF_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("isGIF");
    QTest::newRow("query after the name") << QByteArray("/pixel.gif?t=1") << true;
    QTest::newRow("capitals") << QByteArray("/IMG.GIF") << true;
    QTest::newRow("any character before gif") << QByteArray("/x/yzgif") << true;
    QTest::newRow("no slash before") << QByteArray("/gif") << false;
    QTest::newRow("gif not last") << QByteArray("/gif.png") << false;
}

// Every request here carries an Origin header, so a path that is not the probe gets the refusal
// page. The main queue is drained before counting, so a delegate call queued there would still be
// seen.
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
    QVERIFY(testing::drainMainQueue());
    QCOMPARE(delegate->count(), std::size_t(0));
}

void SQRLWebserverTest::handOffReachesDelegate_data() {
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<bool>("padded");
    QTest::newRow("sqrl link, no padding") << QByteArray("sqrl://example.com/sqrl?nut=abc") << false;
    QTest::newRow("sqrl link, padded") << QByteArray("sqrl://example.com/sqrl?nut=abc") << true;
    QTest::newRow("any parseable link") << QByteArray("https://example.com/") << false;
}

// The request stays open until the transaction answers, and only the first completion counts. The
// redirect wins, the later HTML answer is dropped, and the space in its URL goes out
// percent-encoded in Location.
void SQRLWebserverTest::handOffReachesDelegate() {
    QFETCH(QByteArray, link);
    QFETCH(bool, padded);
    const QByteArray path = linkPath(link, padded);
    auto pending = fetch(path, {{"User-Agent", chromeAgent}});
    QTRY_COMPARE_WITH_TIMEOUT(delegate->count(), std::size_t(1), 10000);
    // Nothing is sent until the transaction answers: the request is held, and the answer the
    // browser gets below is the transaction's, which anything sent earlier would have taken the
    // place of.
    QCOMPARE(server->waitingRequestCount(), 1);
    QCOMPARE(pending.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    // The link arrives parsed back from the path, and requestURL is the server's own origin joined
    // with the path exactly as requested.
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

// Each failure has its own page. An Origin header, even null, gives the refusal page, and a path
// that cannot be split as a URL gives the rubbish page. Paths that decode to no usable text,
// including non-UTF-8 bytes, give the undecodable page. Decoded text that is not a valid link
// gives the invalid-link page.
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

// Every failure page is a 200 HTML answer with a UTF-8 charset, and none of them reaches the
// delegate.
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
    QVERIFY(testing::drainMainQueue());
    QCOMPARE(delegate->count(), std::size_t(0));
}

// With the test's only reference dropped, the server has no delegate to hand the request to, and
// the browser gets the no-transaction page.
void SQRLWebserverTest::noTransactionWhenDelegateGone() {
    delegate.reset();
    auto pending = fetch(linkPath("sqrl://example.com/sqrl?nut=abc", false));
    const Answer answer = await(pending);
    QCOMPARE(answer.body, SQRLWebserver::noTransactionPage().body);
}

// The Host must name loopback, by name in any case or by either address, and must carry the
// server's port. A different name, a missing port or another port is answered with 403.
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
    // Both the GIF probe and a hand-off are subject to the Host check. For a served hand-off, the
    // test answers the completion itself, or await would wait for the full timeout.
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

// The port is already held by init's server. So the second instance must fail and log it, and the
// first must keep serving.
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

// First the answer bound: at 300 ms with nobody completing, the browser gets the no-transaction
// page. Then shutdown: a request still waiting when the server is reset is answered with that same
// page.
void SQRLWebserverTest::everyWaitingRequestIsAnswered() {
    server->setAnswerBoundForTesting(std::chrono::milliseconds(300));
    auto bounded = fetch(linkPath("sqrl://example.com/sqrl?nut=abc", false));
    QCOMPARE(await(bounded).body, SQRLWebserver::noTransactionPage().body);

    server->setAnswerBoundForTesting(std::chrono::seconds(60));
    auto waiting = fetch(linkPath("sqrl://example.com/sqrl?nut=def", false));
    // Two calls, because the bounded request had also reached the delegate before its bound ran
    // out.
    QTRY_COMPARE_WITH_TIMEOUT(delegate->count(), std::size_t(2), 10000);
    server.reset();
    const Answer answer = await(waiting);
    QCOMPARE(answer.body, SQRLWebserver::noTransactionPage().body);
    // A late answer from the transaction finds the channel answered and does nothing.
    delegate->calls.back().completion(SQRLWebserver::closeTabPage());
    // The channel stays marked answered after the late completion.
    QVERIFY(delegate->calls.back().completion.isAnswered());
}

// A POST to a hand-off path gets an error status of 400 or above and is never passed on.
void SQRLWebserverTest::postIsNotHandled() {
    auto pending = fetch(linkPath("sqrl://example.com/sqrl?nut=abc", false), {}, "POST");
    const Answer answer = await(pending);
    QVERIFY(answer.status >= 400);
    QVERIFY(testing::drainMainQueue());
    QCOMPARE(delegate->count(), std::size_t(0));
}

void SQRLWebserverTest::bothLoopbackAddressesAreHeld_data() {
    QTest::addColumn<Family>("family");
    QTest::newRow("127.0.0.1") << Family::IPv4;
    QTest::newRow("[::1]") << Family::IPv6;
}

// A browser that resolves localhost to either address must find this server and no other.
void SQRLWebserverTest::bothLoopbackAddressesAreHeld() {
    QFETCH(Family, family);
    // While the server runs, another program must fail to bind this family's loopback address, and
    // a client of that family then reaches this server.
    const ForeignListener other(family);
    QVERIFY(!other.isListening());
    Client client(SQRLWebserver::SQRL_HTTP_PORT, family);
    QVERIFY(client.send("GET /pixel.gif HTTP/1.1\r\nHost: localhost:25519\r\n\r\n"));
    const auto answer = client.answer(kPromptly);
    QVERIFY(answer);
    QCOMPARE(answer->contentType, QByteArray("image/gif"));
}

void SQRLWebserverTest::addressHeldByAnotherFailsTheStart_data() {
    bothLoopbackAddressesAreHeld_data();
}

// The server from init is released so the port is free, then another program takes one family
// before a new server starts. The start must fail as a whole and name the blocked address in its
// log.
void SQRLWebserverTest::addressHeldByAnotherFailsTheStart() {
    QFETCH(Family, family);
    server.reset();
    const ForeignListener other(family);
    QVERIFY(other.isListening());
    LogCapture capture;
    SQRLWebserver blocked(delegate);
    QVERIFY(!blocked.isRunning());
    QVERIFY(capture.contains(QStringLiteral("Failed to Start Webserver")));
    const QString address = family == Family::IPv4 ? QStringLiteral("127.0.0.1") : QStringLiteral("::1");
    const auto lines = capture.lines();
    QVERIFY(std::any_of(lines.begin(), lines.end(), [&](const LogLine& line) {
        // The trailing space makes the match end exactly at the address.
        return line.message.startsWith(QStringLiteral("Unable to bind ") + address + QLatin1Char(' '));
    }));
    // The address that was free is not left held.
    const ForeignListener free(family == Family::IPv4 ? Family::IPv6 : Family::IPv4);
    QVERIFY(free.isListening());
}

// An Origin header that is present but empty or blank still counts as an Origin. HEAD of a
// hand-off, a percent-encoded Host and any second Host header, even with the same value, are
// forbidden.
void SQRLWebserverTest::refusedRequests_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    const QByteArray refusal = SQRLWebserver::refusalPage().body;
    const QByteArray forbidden = "Forbidden";
    QTest::newRow("empty Origin") << handOffRequest("a", "Origin:\r\n") << 200 << refusal;
    QTest::newRow("blank Origin") << handOffRequest("a", "Origin:   \r\n") << 200 << refusal;
    QTest::newRow("HEAD of a hand-off")
        << QByteArray(handOffRequest("a")).replace(0, 3, "HEAD") << 403 << QByteArray();
    QTest::newRow("percent-encoded Host")
        << QByteArray(handOffRequest("a")).replace("localhost:25519", "localhost%3A25519") << 403
        << forbidden;
    QTest::newRow("second Host header")
        << handOffRequest("a", "Host: attacker.example:25519\r\n") << 403 << forbidden;
    QTest::newRow("second Host header, same value")
        << handOffRequest("a", "Host: localhost:25519\r\n") << 403 << forbidden;
    // Only the head is sent: the answer must come without the body ever being read.
    QTest::newRow("chunked POST")
        << QByteArray("POST /x HTTP/1.1\r\nHost: localhost:25519\r\nTransfer-Encoding: chunked\r\n\r\n")
        << 403 << QByteArray();
    QTest::newRow("100 MiB POST")
        << QByteArray("POST /x HTTP/1.1\r\nHost: localhost:25519\r\nContent-Length: 104857600\r\n\r\n") << 403
        << QByteArray();
    // On GET, a declared body, whether chunked or by length, is answered with 413. A folded header
    // line is answered with 400.
    QTest::newRow("chunked GET") << handOffRequest("a", "Transfer-Encoding: chunked\r\n") << 413
                                 << QByteArray();
    QTest::newRow("GET with a body") << handOffRequest("a", "Content-Length: 5\r\n") << 413 << QByteArray();
    QTest::newRow("folded header") << handOffRequest("a", "X-A: 1\r\n  folded\r\n") << 400 << QByteArray();
}

// The client sends only the head and never a body, so each answer has to come from the head alone,
// within kPromptly.
void SQRLWebserverTest::refusedRequests() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    Client client;
    QVERIFY(client.send(request));
    const auto answer = client.answer(kPromptly);
    QVERIFY2(answer, "no answer while the request's body was withheld");
    QCOMPARE(answer->status, status);
    QCOMPARE(answer->body, body);
    QCOMPARE(delegate->count(), std::size_t(0));
}

// Slow senders, idle connections and hand-offs that wait for the transaction hold no worker:
// the GIF probe and a new hand-off are still answered at once, and the oldest waits make way.
void SQRLWebserverTest::slowAndWaitingClientsStarveNobody() {
#if defined(__SANITIZE_THREAD__)
    // Ninety connections flood Qt's thread pool, whose futex locks the thread sanitizer cannot see,
    // so it reports the pool's own buffer copies (no frame of ours); the normal build runs this.
    QSKIP("Floods Qt's uninstrumented thread pool");
#endif
    // 64 connections stop partway through the Host header, and 16 more send nothing at all. All of
    // them stay open for the whole test.
    std::vector<std::unique_ptr<Client>> held;
    for (int i = 0; i < 64; ++i) {
        held.push_back(std::make_unique<Client>());
        QVERIFY(held.back()->send("GET /pixel.gif HTTP/1.1\r\nHo"));
    }
    for (int i = 0; i < 16; ++i)
        held.push_back(std::make_unique<Client>());
    // Twelve hand-offs are left waiting for a transaction that never answers.
    std::vector<std::unique_ptr<Client>> waiting;
    for (int i = 0; i < 12; ++i) {
        waiting.push_back(std::make_unique<Client>());
        QVERIFY(waiting.back()->send(handOffRequest("w" + QByteArray::number(i))));
    }
    QTRY_COMPARE_WITH_TIMEOUT(delegate->count(), std::size_t(12), 5000);

    // With those connections open, the probe must still be answered within kPromptly, and a new
    // hand-off must reach the delegate within three seconds.
    QElapsedTimer clock;
    clock.start();
    Client probe;
    QVERIFY(probe.send("GET /pixel.gif HTTP/1.1\r\nHost: localhost:25519\r\n\r\n"));
    const auto gif = probe.answer(kPromptly);
    QVERIFY(gif);
    QCOMPARE(gif->contentType, QByteArray("image/gif"));
    Client handOff;
    QVERIFY(handOff.send(handOffRequest("new")));
    QTRY_COMPARE_WITH_TIMEOUT(delegate->count(), std::size_t(13), 3000);
    qInfo("GIF and hand-off answered in %lld ms beside %zu held connections", clock.elapsed(),
          held.size() + waiting.size());

    // After the thirteenth hand-off, the waiting count sits at maximumWaiting. The first five of
    // the earlier waiters have been answered with the no-transaction page.
    QCOMPARE(server->waitingRequestCount(), EmbeddedHttpServer::maximumWaiting);
    for (int i = 0; i < 5; ++i) {
        const auto pushedOut = waiting[i]->answer(kPromptly);
        QVERIFY(pushedOut);
        QCOMPARE(pushedOut->body, SQRLWebserver::noTransactionPage().body);
    }
}

// The head never completes, so with the read timeout at 300 ms the server answers 408 instead of
// holding the connection.
void SQRLWebserverTest::silentConnectionTimesOut() {
    server->setReadTimeoutForTesting(std::chrono::milliseconds(300));
    Client client;
    QVERIFY(client.send("GET /pixel.gif HTTP/1.1\r\nHost: loc"));
    const auto answer = client.answer(kPromptly);
    QVERIFY(answer);
    QCOMPARE(answer->status, 408);
}

// Closing the browser's socket at the end of the block must remove its waiting request. A
// completion called afterwards has no effect, and the server still serves the probe.
void SQRLWebserverTest::departedBrowserIsReleased() {
    {
        Client browser;
        QVERIFY(browser.send(handOffRequest("gone")));
        QTRY_COMPARE_WITH_TIMEOUT(delegate->count(), std::size_t(1), 5000);
        QCOMPARE(server->waitingRequestCount(), 1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(server->waitingRequestCount(), 0, 5000);
    // The transaction's late answer finds nobody and changes nothing.
    delegate->calls.front().completion(SQRLWebserver::closeTabPage());
    auto pending = fetch("/pixel.gif");
    QCOMPARE(await(pending).contentType, QByteArray("image/gif"));
}

QTEST_GUILESS_MAIN(SQRLWebserverTest)
#include "SQRLWebserverTest.moc"
