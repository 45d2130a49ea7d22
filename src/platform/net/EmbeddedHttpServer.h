#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

namespace signet {

// A small HTTP server for the loopback interface. GET requests go to handlers that the server
// tries itself, the most recently registered first: pattern handlers (a case-insensitive regular
// expression searched in the path) answer at once, and the default handler answers later through
// a one-shot channel. Handlers run on the server's own worker threads, several at once.
//
// Hostile pages and programs on this computer can reach it, so it serves GET alone and reads no
// request body: every other method is refused, a request that announces a body is refused before
// any of it is read, each connection must deliver its request head within the read time-out and
// a bounded size, and every answer closes its connection. One event thread serves all
// connections, so slow or waiting ones hold no worker; a waiting request is released when its
// client goes away, when its bound passes, or when newer ones push it out of the waiting list.
class EmbeddedHttpServer {
public:
    struct Request {
        QByteArray method;
        // "http://" + Host header + the request target, as received.
        QUrl url;
        QByteArray target;
        // The target's path, percent-decoded.
        QByteArray path;
        // In the order received, values as sent without the surrounding blanks.
        QList<std::pair<QByteArray, QByteArray>> headers;

        // The first header of that name (case-insensitive), absent when there is none.
        [[nodiscard]] std::optional<QByteArray> header(const QByteArray& name) const;
        [[nodiscard]] int headerCount(const QByteArray& name) const;
    };

    struct Response {
        int statusCode = 200;
        QByteArray contentType;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
    };

    // One-shot: the first call answers the browser, from any thread; later calls do nothing. An
    // absent response is answered as an empty 500.
    using AnswerChannel = std::function<void(std::optional<Response>)>;
    using AsyncHandler = std::function<void(const Request&, AnswerChannel)>;
    using SyncHandler = std::function<Response(const Request&)>;

    // How long a channel may stay unanswered before the unanswered response goes out.
    static inline constexpr std::chrono::seconds defaultAnswerBound{300};
    // From the connection's accept to the end of its request head.
    static inline constexpr std::chrono::milliseconds defaultReadTimeout{3000};
    static inline constexpr qsizetype maximumRequestHeadLength = 8192;
    // Beyond this, the oldest connection still sending its request is dropped for a new one.
    static inline constexpr int maximumConnections = 128;
    // Beyond this, the oldest waiting request gets the unanswered response.
    static inline constexpr int maximumWaiting = 8;

    enum class LogLevel { Everything, ErrorsOnly };
    // Process-wide.
    static void setLogLevel(LogLevel level);

    EmbeddedHttpServer();
    ~EmbeddedHttpServer();
    EmbeddedHttpServer(const EmbeddedHttpServer&) = delete;
    EmbeddedHttpServer& operator=(const EmbeddedHttpServer&) = delete;

    void addDefaultGetHandler(AsyncHandler handler);
    void addGetHandler(const QString& pathPattern, SyncHandler handler);
    // Sent for a channel that is not answered within the bound, pushed out of the waiting list,
    // or still waiting when the server stops. An empty 503 unless set.
    void setUnansweredResponse(Response response);
    void setAnswerBound(std::chrono::milliseconds bound);
    void setReadTimeout(std::chrono::milliseconds timeout);

    // Binds both 127.0.0.1 and [::1] without address sharing, so that no other program can hold
    // either; a port already held on either address makes this fail (and logs which). A machine
    // without IPv6 has no [::1] that anyone could hold, and is served on 127.0.0.1 alone.
    [[nodiscard]] bool start(quint16 port);
    [[nodiscard]] bool isRunning() const;
    // Requests whose channel is not answered yet and whose client is still there.
    [[nodiscard]] int waitingCount() const;
    // "http://localhost:<port>/" while running.
    [[nodiscard]] std::optional<QUrl> serverURL() const;
    // Answers every waiting channel with the unanswered response, then stops and joins the
    // server's threads. Safe to call more than once.
    void stop();

private:
    struct State;
    std::shared_ptr<State> d;
};

} // namespace signet
