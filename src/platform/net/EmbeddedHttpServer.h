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
// a one-shot channel. Handlers run on the server's own threads, several at once.
class EmbeddedHttpServer {
public:
    struct Request {
        QByteArray method;
        // "http://" + Host header + the request target, as received.
        QUrl url;
        QByteArray target;
        // The target's path, percent-decoded.
        QByteArray path;
        QList<std::pair<QByteArray, QByteArray>> headers;

        // The first header of that name (case-insensitive), absent when there is none.
        [[nodiscard]] std::optional<QByteArray> header(const QByteArray& name) const;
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

    // How long a handler thread waits for a channel to be answered before it sends the
    // unanswered response.
    static inline constexpr std::chrono::seconds defaultAnswerBound{300};

    enum class LogLevel { Everything, ErrorsOnly };
    // Process-wide.
    static void setLogLevel(LogLevel level);

    EmbeddedHttpServer();
    ~EmbeddedHttpServer();
    EmbeddedHttpServer(const EmbeddedHttpServer&) = delete;
    EmbeddedHttpServer& operator=(const EmbeddedHttpServer&) = delete;

    void addDefaultGetHandler(AsyncHandler handler);
    void addGetHandler(const QString& pathPattern, SyncHandler handler);
    // Sent for a channel that is not answered within the bound, or still waiting when the server
    // stops. An empty 503 unless set.
    void setUnansweredResponse(Response response);
    void setAnswerBound(std::chrono::milliseconds bound);

    // Binds 127.0.0.1 only, without address sharing, so a port already held by another server
    // makes this fail. False when the port cannot be bound.
    [[nodiscard]] bool start(quint16 port);
    [[nodiscard]] bool isRunning() const;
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
