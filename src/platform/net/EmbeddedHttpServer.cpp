/*
 * Runs a loopback-only HTTP/1.1 server that answers one GET per connection. EmbeddedHttpServer
 * keeps handlers and settings in State under a mutex. start creates a Core on its own QThread; the
 * Core listens on the IPv4 and IPv6 loopback addresses, reads each request head and hands the
 * request to a thread pool. A path-pattern handler returns a Response directly; otherwise the
 * fallback handler gets an AnswerChannel that it may call later. Answers return to the event
 * thread through CoreLink, which discards them once the Core is gone. Each connection goes from
 * Reading to Handling or Waiting and then to Closing, with one timer per connection. stop shuts
 * the Core down on its thread, then waits for the pool.
 */
#include "platform/net/EmbeddedHttpServer.h"

#include "platform/net/HttpRequestHead.h"
#include "platform/runtime/Logger.h"
#include "platform/runtime/ThreadHandoff.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <vector>

namespace signet {

namespace {

// Atomic because it is set from any thread and read on the event thread. With Everything, each
// answer's status is logged.
std::atomic<EmbeddedHttpServer::LogLevel> gLogLevel{EmbeddedHttpServer::LogLevel::Everything};

const Logger& log() {
    static const Logger logger("EmbeddedHttpServer");
    return logger;
}

using Response = EmbeddedHttpServer::Response;

// Time a finished answer gets to leave before its connection is dropped.
constexpr std::chrono::milliseconds kWriteTimeout{5000};
constexpr int kWorkerCount = 4;
// What a socket buffers of input the server does not want.
constexpr qint64 kSocketReadBuffer = 16 * 1024;

// A response with only a status code: no body and no content type.
Response emptyResponse(int status) {
    Response response;
    response.statusCode = status;
    return response;
}

// Codes not listed get a generic phrase, so 201 is sent as "HTTP/1.1 201 Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Content-Length always comes from the body, and every answer says Connection: close. An empty
// 404, for example, is the status line followed by "Content-Length: 0" and "Connection: close".
QByteArray serialized(const Response& response) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.statusCode) + ' ' +
                     reasonPhrase(response.statusCode) + "\r\n";
    if (!response.contentType.isEmpty())
        out += "Content-Type: " + response.contentType + "\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += response.body;
    return out;
}

// The pattern is matched against the percent-decoded path, ignoring case.
struct PatternHandler {
    QRegularExpression pattern;
    EmbeddedHttpServer::SyncHandler handler;
};

// What the handlers see, copied under the lock for each request.
struct Handlers {
    // Later registrations are tried first, because dispatch walks this list in reverse.
    std::vector<PatternHandler> patterns;
    EmbeddedHttpServer::AsyncHandler fallback;
};

class Core;

// The way back from worker threads and answer channels to the event thread, safe to use after
// the server has gone.
class CoreLink {
public:
    // Workers hold this link only weakly. Core's destructor calls detach, after which post drops
    // all work.
    explicit CoreLink(Core* core)
        : core_(core) {}
    void post(std::function<void(Core&)> work);
    void detach() {
        std::lock_guard lock(mutex_);
        core_ = nullptr;
    }

private:
    std::mutex mutex_;
    Core* core_;
};

// Lives on the server's event thread: the listening sockets and every connection.
class Core : public QObject {
public:
    // A snapshot copied from State under its mutex each time it is requested, so setters take
    // effect on a running server.
    struct Settings {
        Response unanswered;
        std::chrono::milliseconds answerBound;
        std::chrono::milliseconds readTimeout;
        quint16 port;
    };

    Core(std::function<Handlers()> handlers, std::function<Settings()> settings, QThreadPool& pool,
         std::shared_ptr<std::atomic<int>> waitingCount)
        : handlers_(std::move(handlers))
        , settings_(std::move(settings))
        , pool_(pool)
        , waitingCount_(std::move(waitingCount))
        , link_(std::make_shared<CoreLink>(this)) {}
    ~Core() override { link_->detach(); }

    bool listen(quint16 port);
    // Answers the waiting requests, then closes everything.
    void shutDown();
    void answer(quint64 id, const Response& response);

private:
    // Reading collects the head under the read timeout. Handling runs a pattern handler with no
    // timer. Waiting runs the fallback under the answer bound and is counted in waiting_. Closing
    // has its answer written and runs under the write timeout.
    enum class Phase { Reading, Handling, Waiting, Closing };
    struct Connection {
        quint64 id = 0;
        QTcpSocket* socket = nullptr;
        QTimer* timer = nullptr;
        QByteArray received;
        Phase phase = Phase::Reading;
    };

    bool listenOn(QTcpServer& server, const QHostAddress& address, quint16 port, bool optional);
    void accept(QTcpServer& server);
    void makeRoom();
    void received(quint64 id);
    void dispatch(Connection& connection, const HttpRequestHead& head);
    void startWaiting(Connection& connection);
    void respond(Connection& connection, const Response& response);
    void drop(quint64 id);
    Connection* find(quint64 id);
    void stopWaiting(quint64 id);
    EmbeddedHttpServer::Request requestFrom(const HttpRequestHead& head) const;

    std::function<Handlers()> handlers_;
    std::function<Settings()> settings_;
    QThreadPool& pool_;
    std::shared_ptr<std::atomic<int>> waitingCount_;
    std::shared_ptr<CoreLink> link_;
    // Children, so they move to the event thread with the core.
    QTcpServer* ipv4_ = new QTcpServer(this);
    QTcpServer* ipv6_ = new QTcpServer(this);
    // Ids are never reused, so a late answer for a dropped connection finds nothing.
    quint16 port_ = 0;
    quint64 nextId_ = 1;
    std::map<quint64, Connection> connections_;
    // Waiting connections in arrival order, oldest at the front.
    std::deque<quint64> waiting_;
};

// The lock is held across the handoff, so detach cannot slip in between the check and the post.
// The QPointer also skips work that arrives after the Core is deleted.
void CoreLink::post(std::function<void(Core&)> work) {
    std::lock_guard lock(mutex_);
    if (!core_)
        return;
    QPointer<Core> target = core_;
    threadHandoff::post(core_, [target, work = std::move(work)] {
        if (target)
            work(*target);
    });
}

bool Core::listenOn(QTcpServer& server, const QHostAddress& address, quint16 port, bool optional) {
    // QTcpServer sets address reuse only, never port sharing: a second listener is refused.
    if (server.listen(address, port))
        return true;
    const auto error = server.serverError();
    if (optional && (error == QAbstractSocket::SocketAddressNotAvailableError ||
                     error == QAbstractSocket::UnsupportedSocketOperationError)) {
        log().info(QStringLiteral("No %1 on this machine; serving IPv4 only").arg(address.toString()));
        return true;
    }
    log().error(QStringLiteral("Unable to bind %1 port %2: %3")
                    .arg(address.toString())
                    .arg(port)
                    .arg(server.errorString()));
    return false;
}

bool Core::listen(quint16 port) {
    // When the IPv4 bind fails, nothing is listening. A real IPv6 failure closes IPv4 again, so
    // listening is all or nothing. Signals are connected only after both binds succeed.
    port_ = port;
    if (!listenOn(*ipv4_, QHostAddress(QHostAddress::LocalHost), port, false))
        return false;
    if (!listenOn(*ipv6_, QHostAddress(QHostAddress::LocalHostIPv6), port, true)) {
        ipv4_->close();
        return false;
    }
    for (QTcpServer* server : {ipv4_, ipv6_})
        connect(server, &QTcpServer::newConnection, this, [this, server] { accept(*server); });
    return true;
}

void Core::accept(QTcpServer& server) {
    // Drains every pending socket. Room is made before each new connection is added.
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        makeRoom();
        const quint64 id = nextId_++;
        socket->setParent(this);
        // Caps what the socket buffers, since the server reads heads in bounded chunks.
        socket->setReadBufferSize(kSocketReadBuffer);
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connections_[id] = Connection{id, socket, timer, {}, Phase::Reading};
        // The same timer means something different in each phase. In Reading it answers 408, and
        // in Waiting it sends the unanswered response. In Closing the write time is up, so the
        // connection is dropped.
        connect(timer, &QTimer::timeout, this, [this, id] {
            Connection* connection = find(id);
            if (connection && connection->phase == Phase::Reading)
                respond(*connection, emptyResponse(408));
            else if (connection && connection->phase == Phase::Waiting)
                respond(*connection, settings_().unanswered);
            else
                drop(id);
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { received(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { drop(id); });
        timer->start(settings_().readTimeout);
        // Handles any bytes that arrived before readyRead was connected.
        received(id);
    }
}

// At the limit the oldest connection that has not finished its request makes way.
void Core::makeRoom() {
    // If no connection is still in Reading, none is dropped and the limit is exceeded.
    if (static_cast<int>(connections_.size()) < EmbeddedHttpServer::maximumConnections)
        return;
    for (auto& [id, connection] : connections_) {
        if (connection.phase == Phase::Reading) {
            drop(id);
            return;
        }
    }
}

Core::Connection* Core::find(quint64 id) {
    const auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : &it->second;
}

void Core::received(quint64 id) {
    Connection* connection = find(id);
    if (!connection)
        return;
    // In Handling or Waiting, further input is discarded.
    if (connection->phase != Phase::Reading) {
        // Nothing more is expected; reading on lets a departed client be noticed.
        if (connection->phase != Phase::Closing)
            (void)connection->socket->readAll();
        return;
    }
    // Buffers at most the head limit plus 4 bytes, so a terminator that ends right at the limit
    // can still be seen. With a limit of 100 and 90 bytes buffered, at most 14 more are read.
    const qint64 room = EmbeddedHttpServer::maximumRequestHeadLength + 4 - connection->received.size();
    connection->received += connection->socket->read(std::max<qint64>(room, 0));
    const qsizetype end = HttpRequestHead::endOfHead(connection->received);
    if (end < 0) {
        // Without an end of head: past the limit the request gets 431, otherwise the server waits
        // for more bytes.
        if (connection->received.size() > EmbeddedHttpServer::maximumRequestHeadLength)
            respond(*connection, emptyResponse(431));
        return;
    }
    if (end > EmbeddedHttpServer::maximumRequestHeadLength) {
        respond(*connection, emptyResponse(431));
        return;
    }
    const std::optional<HttpRequestHead> head = HttpRequestHead::parse(connection->received.left(end));
    // Only one request per connection is served, so bytes after the head are never used.
    connection->received.clear();
    if (!head) {
        respond(*connection, emptyResponse(400));
        return;
    }
    dispatch(*connection, *head);
}

EmbeddedHttpServer::Request Core::requestFrom(const HttpRequestHead& head) const {
    EmbeddedHttpServer::Request request;
    request.method = head.method;
    request.target = head.target;
    request.headers = head.headers;
    // The path is the part of the target before '?', percent-decoded. The URL's host comes from
    // the Host header, or else from localhost and the listening port.
    const qsizetype query = head.target.indexOf('?');
    request.path = QByteArray::fromPercentEncoding(query < 0 ? head.target : head.target.left(query));
    const QByteArray host = head.header(QByteArrayLiteral("Host"))
                                .value_or(QByteArrayLiteral("localhost:") + QByteArray::number(port_));
    request.url = QUrl::fromEncoded(QByteArrayLiteral("http://") + host + head.target, QUrl::StrictMode);
    return request;
}

void Core::dispatch(Connection& connection, const HttpRequestHead& head) {
    // Only GET is served; HEAD is refused too, so nothing reaches a handler but a GET.
    if (head.method != "GET") {
        respond(connection, emptyResponse(403));
        return;
    }
    // No handler takes a body, so none is read: the payload limit is zero.
    if (head.announcesBody()) {
        respond(connection, emptyResponse(413));
        return;
    }
    // Handling has no time bound. startWaiting restarts the timer for the fallback.
    connection.timer->stop();
    const EmbeddedHttpServer::Request request = requestFrom(head);
    const Handlers handlers = handlers_();
    const QString path = QString::fromUtf8(request.path);
    const quint64 id = connection.id;
    const std::weak_ptr<CoreLink> link = link_;
    // The first match wins. The handler and the request are copied into the task, so later
    // registrations do not affect it.
    for (auto it = handlers.patterns.rbegin(); it != handlers.patterns.rend(); ++it) {
        if (!it->pattern.match(path).hasMatch())
            continue;
        connection.phase = Phase::Handling;
        // If the Core is gone by the time the handler returns, its response is discarded.
        threadHandoff::start(pool_, [handler = it->handler, request, link, id] {
            Response response = handler(request);
            if (const auto core = link.lock())
                core->post([id, response = std::move(response)](Core& c) { c.answer(id, response); });
        });
        return;
    }
    if (!handlers.fallback) {
        respond(connection, emptyResponse(404));
        return;
    }
    startWaiting(connection);
    // Only the first call through the channel counts. Answering with no response sends 500.
    auto once = std::make_shared<std::atomic_flag>();
    EmbeddedHttpServer::AnswerChannel channel = [link, id, once](std::optional<Response> response) {
        if (once->test_and_set())
            return;
        if (const auto core = link.lock()) {
            core->post([id, response = response ? std::move(*response) : emptyResponse(500)](Core& c) {
                c.answer(id, response);
            });
        }
    };
    threadHandoff::start(pool_, [handler = handlers.fallback, request, channel = std::move(channel)] {
        handler(request, channel);
    });
}

void Core::startWaiting(Connection& connection) {
    connection.phase = Phase::Waiting;
    waiting_.push_back(connection.id);
    *waitingCount_ = static_cast<int>(waiting_.size());
    connection.timer->start(settings_().answerBound);
    // Beyond maximumWaiting, the oldest waiting connections are pushed out and given the
    // unanswered response.
    while (static_cast<int>(waiting_.size()) > EmbeddedHttpServer::maximumWaiting) {
        const quint64 oldest = waiting_.front();
        stopWaiting(oldest);
        if (Connection* pushedOut = find(oldest))
            respond(*pushedOut, settings_().unanswered);
    }
}

void Core::stopWaiting(quint64 id) {
    std::erase(waiting_, id);
    *waitingCount_ = static_cast<int>(waiting_.size());
}

// Answers that arrive after a timeout or a drop find the connection closing or gone, and are
// ignored.
void Core::answer(quint64 id, const Response& response) {
    Connection* connection = find(id);
    if (connection && (connection->phase == Phase::Handling || connection->phase == Phase::Waiting))
        respond(*connection, response);
}

// Answering twice does nothing. The timer now bounds the write instead of the read or the wait.
void Core::respond(Connection& connection, const Response& response) {
    if (connection.phase == Phase::Closing)
        return;
    stopWaiting(connection.id);
    connection.phase = Phase::Closing;
    if (gLogLevel == EmbeddedHttpServer::LogLevel::Everything)
        log().debug([&] { return QStringLiteral("answered %1").arg(response.statusCode); });
    connection.socket->write(serialized(response));
    connection.timer->start(kWriteTimeout);
    // Closes once everything is written.
    connection.socket->disconnectFromHost();
}

// Disconnecting this object's signals first stops abort's disconnected signal from re-entering
// drop. The timer is a child of the socket and goes with it.
void Core::drop(quint64 id) {
    const auto it = connections_.find(id);
    if (it == connections_.end())
        return;
    QTcpSocket* socket = it->second.socket;
    stopWaiting(id);
    connections_.erase(it);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

// The listeners close first, so no connection arrives during shutdown. waiting_ and the id list
// are copied because respond and drop change the originals.
void Core::shutDown() {
    ipv4_->close();
    ipv6_->close();
    const Response unanswered = settings_().unanswered;
    for (const quint64 id : std::deque<quint64>(waiting_)) {
        if (Connection* connection = find(id))
            respond(*connection, unanswered);
    }
    std::vector<quint64> ids;
    for (const auto& entry : connections_)
        ids.push_back(entry.first);
    for (const quint64 id : ids) {
        // What is in the kernel's buffers still leaves after the socket is closed; waiting may
        // see the client leave and drop the connection itself.
        Connection* connection = find(id);
        if (connection && connection->phase == Phase::Closing) {
            QTcpSocket* socket = connection->socket;
            socket->flush();
            // Waits at most 200 ms per connection for unsent bytes.
            if (socket->bytesToWrite() > 0 && socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForBytesWritten(200);
        }
        drop(id);
    }
}

} // namespace

// Case-insensitive; returns the first matching header.
std::optional<QByteArray> EmbeddedHttpServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

// Counts case-insensitive repeats, so a caller can tell a repeated header apart.
int EmbeddedHttpServer::Request::headerCount(const QByteArray& name) const {
    int count = 0;
    for (const auto& entry : headers)
        count += entry.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

struct EmbeddedHttpServer::State {
    mutable std::mutex mutex;
    Handlers handlers;
    Response unanswered = emptyResponse(503);
    std::chrono::milliseconds bound = defaultAnswerBound;
    std::chrono::milliseconds readTimeout = defaultReadTimeout;
    quint16 port = 0;
    bool running = false;
    // Shared with the Core, so waitingCount reads it without taking the mutex.
    std::shared_ptr<std::atomic<int>> waiting = std::make_shared<std::atomic<int>>(0);

    QThreadPool pool;
    std::unique_ptr<QThread> thread;
    Core* core = nullptr;
};

void EmbeddedHttpServer::setLogLevel(LogLevel level) {
    gLogLevel = level;
}

EmbeddedHttpServer::EmbeddedHttpServer()
    : d(std::make_shared<State>()) {
    // At most four handlers run at once; further tasks wait in the pool.
    d->pool.setMaxThreadCount(kWorkerCount);
}

EmbeddedHttpServer::~EmbeddedHttpServer() {
    stop();
}

void EmbeddedHttpServer::addDefaultGetHandler(AsyncHandler handler) {
    std::lock_guard lock(d->mutex);
    d->handlers.fallback = std::move(handler);
}

void EmbeddedHttpServer::addGetHandler(const QString& pathPattern, SyncHandler handler) {
    std::lock_guard lock(d->mutex);
    d->handlers.patterns.push_back(
        {QRegularExpression(pathPattern, QRegularExpression::CaseInsensitiveOption), std::move(handler)});
}

void EmbeddedHttpServer::setUnansweredResponse(Response response) {
    std::lock_guard lock(d->mutex);
    d->unanswered = std::move(response);
}

void EmbeddedHttpServer::setAnswerBound(std::chrono::milliseconds bound) {
    std::lock_guard lock(d->mutex);
    d->bound = bound;
}

void EmbeddedHttpServer::setReadTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(d->mutex);
    d->readTimeout = timeout;
}

// A running server is left as it is, even on another port. The closures hold State weakly and fall
// back to defaults once it is gone.
bool EmbeddedHttpServer::start(quint16 port) {
    if (isRunning())
        return true;
    stop();
    std::weak_ptr<State> weak = d;
    auto handlers = [weak] {
        const auto state = weak.lock();
        if (!state)
            return Handlers{};
        std::lock_guard lock(state->mutex);
        return state->handlers;
    };
    auto settings = [weak, port] {
        const auto state = weak.lock();
        if (!state)
            return Core::Settings{emptyResponse(503), defaultAnswerBound, defaultReadTimeout, port};
        std::lock_guard lock(state->mutex);
        return Core::Settings{state->unanswered, state->bound, state->readTimeout, port};
    };
    auto thread = std::make_unique<QThread>();
    thread->setObjectName(QStringLiteral("EmbeddedHttpServer"));
    auto* core = new Core(std::move(handlers), std::move(settings), d->pool, d->waiting);
    core->moveToThread(thread.get());
    thread->start();
    bool listening = false;
    // listening is read right after this call, so it relies on run finishing the call before
    // returning.
    threadHandoff::run(core, [core, port, &listening] { listening = core->listen(port); });
    if (!listening) {
        // On failure the Core is deleted on its own thread before that thread stops.
        threadHandoff::run(core, [core] { delete core; });
        thread->quit();
        thread->wait();
        return false;
    }
    // The thread and the Core are published only after listening succeeds.
    std::lock_guard lock(d->mutex);
    d->thread = std::move(thread);
    d->core = core;
    d->port = port;
    d->running = true;
    return true;
}

bool EmbeddedHttpServer::isRunning() const {
    std::lock_guard lock(d->mutex);
    return d->running;
}

int EmbeddedHttpServer::waitingCount() const {
    return d->waiting->load();
}

std::optional<QUrl> EmbeddedHttpServer::serverURL() const {
    std::lock_guard lock(d->mutex);
    if (!d->running)
        return std::nullopt;
    return QUrl(QStringLiteral("http://localhost:%1/").arg(d->port));
}

void EmbeddedHttpServer::stop() {
    // Everything is taken under the lock, but shutDown runs outside it, because the Core's
    // settings closure takes the same mutex.
    std::unique_ptr<QThread> thread;
    Core* core = nullptr;
    {
        std::lock_guard lock(d->mutex);
        thread = std::move(d->thread);
        core = std::exchange(d->core, nullptr);
        d->running = false;
    }
    if (!thread)
        return;
    threadHandoff::run(core, [core] {
        core->shutDown();
        delete core;
    });
    // The thread is stopped only after the Core has been deleted on it.
    thread->quit();
    thread->wait();
    // Handlers still running find the server gone and answer nobody.
    d->pool.waitForDone();
}

} // namespace signet
