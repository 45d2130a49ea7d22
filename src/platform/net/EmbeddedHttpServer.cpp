#include "platform/net/EmbeddedHttpServer.h"

#include "platform/runtime/Logger.h"

#include <atomic>
#include <condition_variable>
#include <httplib.h>
#include <mutex>
#include <QRegularExpression>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace signet {

namespace {

std::atomic<EmbeddedHttpServer::LogLevel> gLogLevel{EmbeddedHttpServer::LogLevel::Everything};

const Logger& log() {
    static const Logger logger("EmbeddedHttpServer");
    return logger;
}

// Address reuse lets a restart bind a port whose old connections linger; without port sharing
// (which the library's default turns on) a second listener on the same port is refused.
void exclusiveSocketOptions(socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

struct Channel {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<EmbeddedHttpServer::Response> response;

    // False when it was answered already.
    bool answer(EmbeddedHttpServer::Response value) {
        {
            std::lock_guard lock(mutex);
            if (response)
                return false;
            response = std::move(value);
        }
        answered.notify_all();
        return true;
    }
};

EmbeddedHttpServer::Response emptyResponse(int status) {
    EmbeddedHttpServer::Response response;
    response.statusCode = status;
    return response;
}

} // namespace

std::optional<QByteArray> EmbeddedHttpServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

struct EmbeddedHttpServer::State {
    struct PatternHandler {
        QRegularExpression pattern;
        SyncHandler handler;
    };

    std::mutex mutex;
    std::vector<PatternHandler> patternHandlers;
    AsyncHandler defaultHandler;
    Response unanswered = emptyResponse(503);
    std::chrono::milliseconds bound = defaultAnswerBound;
    std::vector<std::weak_ptr<Channel>> waiting;
    bool stopping = false;

    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    quint16 port = 0;

    Response dispatch(const Request& request);
};

EmbeddedHttpServer::Response EmbeddedHttpServer::State::dispatch(const Request& request) {
    std::vector<PatternHandler> patterns;
    AsyncHandler fallback;
    std::chrono::milliseconds waitBound;
    {
        std::lock_guard lock(mutex);
        patterns = patternHandlers;
        fallback = defaultHandler;
        waitBound = bound;
    }
    const QString path = QString::fromUtf8(request.path);
    for (auto it = patterns.rbegin(); it != patterns.rend(); ++it) {
        if (it->pattern.match(path).hasMatch())
            return it->handler(request);
    }
    if (!fallback)
        return emptyResponse(404);

    auto channel = std::make_shared<Channel>();
    {
        std::lock_guard lock(mutex);
        if (stopping)
            return unanswered;
        waiting.push_back(channel);
    }
    fallback(request, [channel](std::optional<Response> response) {
        channel->answer(response ? std::move(*response) : emptyResponse(500));
    });

    std::unique_lock lock(channel->mutex);
    if (!channel->answered.wait_for(lock, waitBound, [&] { return channel->response.has_value(); })) {
        std::lock_guard stateLock(mutex);
        channel->response = unanswered;
    }
    Response response = *channel->response;
    lock.unlock();
    {
        std::lock_guard stateLock(mutex);
        std::erase_if(waiting, [](const std::weak_ptr<Channel>& c) { return c.expired(); });
    }
    return response;
}

void EmbeddedHttpServer::setLogLevel(LogLevel level) {
    gLogLevel = level;
}

EmbeddedHttpServer::EmbeddedHttpServer()
    : d(std::make_shared<State>()) {}

EmbeddedHttpServer::~EmbeddedHttpServer() {
    stop();
}

void EmbeddedHttpServer::addDefaultGetHandler(AsyncHandler handler) {
    std::lock_guard lock(d->mutex);
    d->defaultHandler = std::move(handler);
}

void EmbeddedHttpServer::addGetHandler(const QString& pathPattern, SyncHandler handler) {
    std::lock_guard lock(d->mutex);
    d->patternHandlers.push_back(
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

bool EmbeddedHttpServer::start(quint16 port) {
    if (isRunning())
        return true;
    stop();
    {
        std::lock_guard lock(d->mutex);
        d->stopping = false;
    }
    auto server = std::make_unique<httplib::Server>();
    server->set_socket_options(exclusiveSocketOptions);
    server->set_payload_max_length(64 * 1024);
    if (gLogLevel == LogLevel::Everything) {
        server->set_logger([](const httplib::Request& req, const httplib::Response& res) {
            log().debug(QStringLiteral("%1 %2 %3")
                            .arg(QString::fromStdString(req.method),
                                 Logger::privateValue(QString::fromStdString(req.path)))
                            .arg(res.status));
        });
    }
    // The route matches every path; the server picks the handler itself.
    std::weak_ptr<State> weak = d;
    server->Get(".*", [weak, port](const httplib::Request& req, httplib::Response& res) {
        const auto state = weak.lock();
        if (!state) {
            res.status = 503;
            return;
        }
        Request request;
        request.method = QByteArray::fromStdString(req.method);
        request.target = QByteArray::fromStdString(req.target);
        request.path = QByteArray::fromStdString(req.path);
        for (const auto& [name, value] : req.headers)
            request.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
        const QByteArray host = request.header(QByteArrayLiteral("Host"))
                                    .value_or(QByteArrayLiteral("localhost:") + QByteArray::number(port));
        request.url =
            QUrl::fromEncoded(QByteArrayLiteral("http://") + host + request.target, QUrl::StrictMode);
        const Response response = state->dispatch(request);
        res.status = response.statusCode;
        for (const auto& [name, value] : response.headers)
            res.set_header(name.toStdString(), value.toStdString());
        if (!response.body.isEmpty() || !response.contentType.isEmpty())
            res.set_content(response.body.toStdString(), response.contentType.toStdString());
    });
    if (!server->bind_to_port("127.0.0.1", port)) {
        log().error(QStringLiteral("Unable to bind 127.0.0.1:%1").arg(port));
        return false;
    }
    httplib::Server* raw = server.get();
    d->server = std::move(server);
    d->port = port;
    d->listener = std::thread([raw] { raw->listen_after_bind(); });
    // The library reports running only once its loop has begun.
    for (int i = 0; i < 200 && !raw->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return raw->is_running();
}

bool EmbeddedHttpServer::isRunning() const {
    return d->server && d->server->is_running();
}

std::optional<QUrl> EmbeddedHttpServer::serverURL() const {
    if (!isRunning())
        return std::nullopt;
    return QUrl(QStringLiteral("http://localhost:%1/").arg(d->port));
}

void EmbeddedHttpServer::stop() {
    std::vector<std::shared_ptr<Channel>> pending;
    Response unanswered;
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
        unanswered = d->unanswered;
        for (const auto& weak : d->waiting) {
            if (auto channel = weak.lock())
                pending.push_back(std::move(channel));
        }
        d->waiting.clear();
    }
    for (const auto& channel : pending)
        channel->answer(unanswered);
    if (!d->server)
        return;
    d->server->stop();
    if (d->listener.joinable())
        d->listener.join();
    d->server.reset();
}

} // namespace signet
