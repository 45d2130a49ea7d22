// What hostile peers cost the two network ends, each figure beside its unloaded baseline in one
// run: the loopback server's peak memory after a 100 MiB chunked body, its answer time beside 64
// slow connections, and the transport's peak memory and time for a 512 MiB reply.
//
// The measured side runs in a child process of its own (this program, started with "serve" or
// "post"), so that its peak resident memory is its own alone. Run it in a private network
// namespace: it uses port 25519.

#include "platform/net/EmbeddedHttpServer.h"
#include "protocol/SQRLHTTPTransport.h"
#include "support/TestSQRLSite.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <netinet/in.h>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace signet;
using Clock = std::chrono::steady_clock;
using testing::TestSQRLSite;

namespace {

// The fixed port that the server child listens on and every raw-socket client connects to; the
// Host headers written below spell it out as a literal, so they must be changed along with it.
constexpr quint16 kPort = 25519;

// Reads the VmHWM line of this process's status file, its peak resident set in KiB. The "VmHWM:"
// prefix is cut off, the rest is trimmed and its first space-separated field is taken, so "VmHWM:
// 12345 kB" gives 12345. Returns -1 if the file cannot be opened or has no such line.
long peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A loopback TCP connection to kPort, or -1 if connect fails. The 10-second send and receive
// limits stop a server that never answers from hanging the benchmark.
int connectLoopback() {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval limit{10, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(sock);
        return -1;
    }
    return sock;
}

// Takes the status code from a single recv of at most 511 bytes, keeping one byte for the
// terminator. "HTTP/1.1 200 OK" gives 200. Returns 0 if the peer closed, the 10-second limit ran
// out, or the text does not start with a status line.
int statusOf(int sock) {
    char buffer[512];
    const ssize_t n = ::recv(sock, buffer, sizeof(buffer) - 1, 0);
    if (n <= 0)
        return 0;
    buffer[n] = '\0';
    int status = 0;
    std::sscanf(buffer, "HTTP/1.%*d %d", &status);
    return status;
}

// One complete GET; its status, and the time to the answer through the pointer.
int get(const QByteArray& path, double* milliseconds = nullptr) {
    // The clock starts before connect, so the time includes setting up the connection.
    const auto start = Clock::now();
    const int sock = connectLoopback();
    if (sock < 0)
        return 0;
    const QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: localhost:25519\r\n\r\n";
    (void)::send(sock, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL);
    const int status = statusOf(sock);
    // The time is written only when the connection was made; after a failed connect the caller's
    // value stays as it was.
    if (milliseconds)
        *milliseconds = millisecondsSince(start);
    ::close(sock);
    return status;
}

// The server side: the loopback server as the transaction registers it, a pattern handler and a
// default handler that answers from another thread.
int serve() {
    EmbeddedHttpServer server;
    server.addDefaultGetHandler(
        [](const EmbeddedHttpServer::Request&, EmbeddedHttpServer::AnswerChannel channel) {
            // The reply comes from a detached thread after the handler has returned, which
            // exercises the server's deferred answer path. The channel is captured by value so it
            // outlives the handler call.
            std::thread([channel] {
                channel(EmbeddedHttpServer::Response{200, "text/html", "handed off", {}});
            }).detach();
        });
    // A regular-expression path, so "/pixel.gif" matches it and gets a fixed 43-byte body.
    server.addGetHandler(QStringLiteral("/.*.gif"), [](const EmbeddedHttpServer::Request&) {
        return EmbeddedHttpServer::Response{200, "image/gif", QByteArray(43, 'G'), {}};
    });
    if (!server.start(kPort))
        return 1;
    std::printf("ready\n");
    // stdout is a pipe here, so without the flush "ready" could sit in the buffer while the
    // parent's wait times out.
    std::fflush(stdout);
    char line[64];
    // Serves until stdin reaches end of file, which happens when ServerChild's destructor closes
    // the write channel. Each "report" line is answered with one line holding the peak KiB.
    while (std::fgets(line, sizeof(line), stdin)) {
        if (std::string(line).starts_with("report")) {
            std::printf("%ld\n", peakResidentKiB());
            std::fflush(stdout);
        }
    }
    return 0;
}

// Runs this program as a "serve" child and talks to it over its stdin and stdout. ready() is true
// only if the first line within 10 seconds was "ready". peakKiB() gives 0 if no readable number
// comes back. The destructor ends the child by closing its stdin, so each scope measures one
// server process.
class ServerChild {
public:
    ServerChild() {
        process_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("serve")});
        process_.waitForReadyRead(10000);
        ready_ = process_.readLine().trimmed() == "ready";
    }
    ~ServerChild() {
        process_.closeWriteChannel();
        process_.waitForFinished(10000);
    }
    [[nodiscard]] bool ready() const { return ready_; }
    long peakKiB() {
        process_.write("report\n");
        process_.waitForReadyRead(10000);
        return process_.readLine().trimmed().toLong();
    }

private:
    QProcess process_;
    bool ready_ = false;
};

// Streams a chunked body of the given size in 1 MiB chunks until it is sent or the server stops
// taking it; how much went out and the status that came back.
std::pair<qint64, int> chunkedUpload(const QByteArray& method, qint64 total) {
    // Each chunk is the hex size "100000", CRLF, 1 MiB of 'x' and CRLF: 1,048,586 bytes. sent
    // counts those framing bytes too, so 100 MiB takes 100 chunks (99 give 103,810,014 bytes,
    // short of 104,857,600).
    const int sock = connectLoopback();
    const QByteArray head =
        method + " /upload HTTP/1.1\r\nHost: localhost:25519\r\nTransfer-Encoding: chunked\r\n\r\n";
    (void)::send(sock, head.constData(), static_cast<size_t>(head.size()), MSG_NOSIGNAL);
    const QByteArray chunk = QByteArray::number(1 << 20, 16) + "\r\n" + QByteArray(1 << 20, 'x') + "\r\n";
    qint64 sent = 0;
    while (sent < total) {
        const ssize_t n = ::send(sock, chunk.constData(), static_cast<size_t>(chunk.size()), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    // The closing zero-length chunk goes out only if the whole body was accepted. If the server
    // stopped reading, the status is whatever it had already answered, or 0.
    if (sent >= total)
        (void)::send(sock, "0\r\n\r\n", 5, MSG_NOSIGNAL);
    const int status = statusOf(sock);
    ::close(sock);
    return {sent, status};
}

void chunkedBodies() {
    std::printf("\n== Loopback server: peak memory (VmHWM) of the server process ==\n");
    {
        ServerChild idle;
        if (!idle.ready()) {
            std::printf("server did not start\n");
            return;
        }
        (void)get("/pixel.gif");
        std::printf("%-36s %8ld KiB\n", "started, one GIF request", idle.peakKiB());
    }
    for (const QByteArray& method : {QByteArray("POST"), QByteArray("GET")}) {
        // A fresh child for each method, so each peak reflects that one upload alone.
        ServerChild child;
        const auto [sent, status] = chunkedUpload(method, qint64(100) << 20);
        std::printf("%-36s %8ld KiB  (client got %lld bytes out, answer %d)\n",
                    qPrintable("100 MiB chunked " + QString::fromLatin1(method)), child.peakKiB(),
                    static_cast<long long>(sent), status);
    }
}

// Times in milliseconds. failures counts answers other than 200, including a status of 0 for no
// answer.
struct Timing {
    double median = 0;
    double worst = 0;
    int failures = 0;
};

// Sends count GETs one after another; count must be at least 1. A failed request still adds its
// time, which is 0 if the connect failed. median is the upper middle element: with 20 requests,
// the 11th fastest.
Timing timeRequests(const QByteArray& path, int count) {
    std::vector<double> times;
    Timing timing;
    for (int i = 0; i < count; ++i) {
        double ms = 0;
        if (get(path, &ms) != 200)
            ++timing.failures;
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    timing.median = times[times.size() / 2];
    timing.worst = times.back();
    return timing;
}

void slowConnections() {
    std::printf("\n== Loopback server: time of a normal request (20 each) ==\n");
    // One child serves both reports, so the loaded figures are compared with the same server's
    // unloaded ones.
    ServerChild child;
    if (!child.ready())
        return;
    // A base64url path with no padding; it does not match the ".gif" pattern, so it reaches the
    // default handler and its hand-off thread.
    const QByteArray handOff =
        "/" + QByteArray("sqrl://example.com/sqrl?nut=abc")
                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const auto report = [&](const char* label) {
        const Timing gif = timeRequests("/pixel.gif", 20);
        const Timing hand = timeRequests(handOff, 20);
        std::printf("%-30s GIF median %6.2f ms, worst %6.2f ms; hand-off median %6.2f ms, worst %6.2f ms; "
                    "unanswered %d\n",
                    label, gif.median, gif.worst, hand.median, hand.worst, gif.failures + hand.failures);
    };
    report("alone");

    // 64 connections that send their head one byte a second.
    std::atomic<bool> stop{false};
    std::vector<int> slow;
    // A failed connect is kept as -1, and sends to it simply fail.
    for (int i = 0; i < 64; ++i)
        slow.push_back(connectLoopback());
    // Sends the next byte of the head to every slow socket about once a second. The wait is split
    // into 100 ms ticks, so stop is noticed quickly. The head never completes in the time given,
    // so these connections stay half-sent throughout.
    std::thread trickle([&] {
        const QByteArray head = "GET /pixel.gif HTTP/1.1\r\nHost: localhost:25519\r\n\r\n";
        for (qsizetype at = 0; at < head.size() && !stop; ++at) {
            for (const int sock : slow)
                (void)::send(sock, head.constData() + at, 1, MSG_NOSIGNAL);
            for (int tick = 0; tick < 10 && !stop; ++tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Waits 1.2 seconds so every slow connection has already sent its first two bytes before the
    // loaded timings start.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    report("beside 64 slow connections");
    // The trickle thread is stopped and joined before the sockets are closed, so it never sends on
    // a closed descriptor.
    stop = true;
    trickle.join();
    for (const int sock : slow)
        ::close(sock);
}

// The client side of the transport: one post, then its time and peak memory.
int post(const QString& caFile, const QString& link) {
    // The "post" child: it trusts the CA from the file the parent wrote, because test certificates
    // added in the parent do not carry over to a new process.
    QFile ca(caFile);
    if (!ca.open(QIODevice::ReadOnly))
        return 1;
    SQRLHTTPTransport::addTrustedCACertificatesForTesting(ca.readAll());
    std::promise<QString> outcome;
    const auto start = Clock::now();
    SQRLHTTPTransport transport;
    transport.useragent = QStringLiteral("bench");
    transport.post(QUrl(link), QStringLiteral("client=x&server=y&ids=z&"),
                   [&](std::optional<SQRLResponse> reply, std::exception_ptr error) {
                       // The outcome is "reply", or the response error's case name, or the
                       // exception text.
                       QString text = reply ? QStringLiteral("reply") : QStringLiteral("error");
                       try {
                           if (error)
                               std::rethrow_exception(error);
                       } catch (const SQRLResponseError& e) {
                           text = SQRLResponseError::caseName(e.code());
                       } catch (const std::exception& e) {
                           text = QString::fromUtf8(e.what());
                       }
                       outcome.set_value(text);
                   });
    // The main thread blocks here without running an event loop until the callback sets the
    // promise.
    const QString result = outcome.get_future().get();
    // Three space-separated fields (outcome, milliseconds, peak KiB) that the parent reads by
    // position.
    std::printf("%s %.0f %ld\n", qPrintable(result), millisecondsSince(start), peakResidentKiB());
    return 0;
}

void hugeReplies() {
    std::printf("\n== Transport: one post, peak memory (VmHWM) of the client process ==\n");
    QTemporaryFile ca;
    if (!ca.open())
        return;
    ca.write(TestSQRLSite::trustedCACertificatePem());
    ca.flush();
    // The 5-byte HTTP error reply is the baseline for the two 512 MiB replies.
    const std::pair<const char*, TestSQRLSite::Scenario> cases[] = {
        {"5-byte reply", TestSQRLSite::Scenario::HTTPError},
        {"512 MiB chunked reply", TestSQRLSite::Scenario::ReplyHugeChunked},
        {"512 MiB reply, length declared", TestSQRLSite::Scenario::ReplyHugeDeclared},
    };
    for (const auto& [label, scenario] : cases) {
        TestSQRLSite site;
        if (!site.start())
            return;
        site.setScenario(scenario);
        site.setHTTPStatus(200);
        QProcess child;
        // A separate process for each post, so its VmHWM covers only that one reply. It gets up to
        // 120 seconds to finish.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("post"), ca.fileName(), site.issueLink()});
        child.waitForFinished(120000);
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        // Fields the child did not print come out as empty columns.
        std::printf("%-32s %-8s %6s ms %8s KiB  (site sent %zu bytes)\n", label, fields.value(0).constData(),
                    fields.value(1).constData(), fields.value(2).constData(), site.hugeBytesSent());
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument picks a child role; with neither "serve" nor "post", this is the parent
    // and it runs the three sections in order.
    if (args.value(1) == QLatin1String("serve"))
        return serve();
    if (args.value(1) == QLatin1String("post"))
        return post(args.value(2), args.value(3));
    chunkedBodies();
    slowConnections();
    hugeReplies();
    return 0;
}
