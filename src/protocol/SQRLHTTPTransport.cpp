#include "protocol/SQRLHTTPTransport.h"

#include "identity/ProgressIndicator.h"
#include "platform/runtime/Logger.h"
#include "platform/runtime/ThreadHandoff.h"
#include "shared/LocalizedTexts.h"

#include <memory>
#include <mutex>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QThread>
#include <QTimer>

namespace signet {

namespace {

const Logger& transportLog() {
    static const Logger log("SQRLHTTPTransport");
    return log;
}

struct Settings {
    std::mutex mutex;
    QList<QSslCertificate> extraCAs;
    std::chrono::milliseconds request = SQRLHTTPTransport::requestTimeout;
    std::chrono::milliseconds resource = SQRLHTTPTransport::resourceTimeout;
};

Settings& settings() {
    static Settings s;
    return s;
}

// The thread that runs every request's network work and its completion. It lives until exit.
class NetworkThread {
public:
    NetworkThread() {
        thread_.setObjectName(QStringLiteral("SQRLHTTPTransport"));
        context_ = std::make_unique<QObject>();
        context_->moveToThread(&thread_);
        thread_.start();
    }
    ~NetworkThread() {
        // The context must go on its own thread, before that thread ends.
        QObject* context = context_.release();
        QMetaObject::invokeMethod(
            context, [context] { delete context; }, Qt::QueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    QObject* context() const { return context_.get(); }

private:
    QThread thread_;
    std::unique_ptr<QObject> context_;
};

NetworkThread& networkThread() {
    static NetworkThread thread;
    return thread;
}

bool isTransferError(QNetworkReply::NetworkError error) {
    // Codes below 200 are connection, TLS, time-out, redirect and proxy failures; those from
    // 200 on mirror an HTTP status that did arrive.
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

} // namespace

// The network access manager of one transport. It is made on the network thread at the first
// request and goes with the last request or transport that holds the session.
struct SQRLHTTPTransport::Session {
    QNetworkAccessManager* manager = nullptr;

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        // Safe from any thread; the manager is deleted on its own.
        if (manager)
            manager->deleteLater();
    }

    QNetworkAccessManager& managerOnNetworkThread() {
        if (!manager) {
            manager = new QNetworkAccessManager();
            manager->setCookieJar(nullptr);
        }
        return *manager;
    }
};

namespace {

struct Exchange {
    SQRLTransportProtocol::Completion completion;
    bool done = false;
    bool timedOut = false;
    // The TLS layer refused the site's certificate (a handshake can also fail for other reasons).
    bool certificateRefused = false;
    // What arrived of a status-200 body so far; never more than one byte over the limit.
    QByteArray body;

    void finish(std::optional<SQRLResponse> reply, std::exception_ptr error) {
        if (done)
            return;
        done = true;
        auto handler = std::move(completion);
        completion = nullptr;
        if (handler)
            handler(std::move(reply), std::move(error));
    }
};

using SessionError = SQRLHTTPError::SessionError;

// Our own timers end the exchange; the network layer has no text of its own for that.
SessionError timeoutError() {
    return SessionError{SessionError::Kind::TimedOut, static_cast<int>(QNetworkReply::TimeoutError), {}};
}

SessionError::Kind kindOf(QNetworkReply::NetworkError error, bool certificateRefused) {
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return certificateRefused ? SessionError::Kind::CertificateNotVerified
                                  : SessionError::Kind::SecureConnectionFailed;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return SessionError::Kind::Unreachable;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return SessionError::Kind::TimedOut;
    default:
        return SessionError::Kind::Failed;
    }
}

int statusOf(const QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// A reply body longer than any valid reply is refused as soon as it shows, so a hostile site
// cannot make the client hold more than the limit.
void refuseOverlongBody(QNetworkReply* reply, Exchange& exchange) {
    exchange.finish(std::nullopt,
                    std::make_exception_ptr(SQRLResponseError(SQRLResponseError::Code::TooLong)));
    reply->abort();
}

void checkDeclaredLength(QNetworkReply* reply, Exchange& exchange) {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (statusOf(reply) == 200 && length.isValid() && length.toLongLong() > SQRLResponse::maximumLength)
        refuseOverlongBody(reply, exchange);
}

// The body is taken as it comes, so the reply never buffers it whole.
void takeArrivedBody(QNetworkReply* reply, Exchange& exchange) {
    if (exchange.done)
        return;
    if (statusOf(reply) != 200) {
        // Only the status of another answer counts; its body is dropped as it comes.
        (void)reply->readAll();
        return;
    }
    exchange.body += reply->read(SQRLResponse::maximumLength + 1 - exchange.body.size());
    if (exchange.body.size() > SQRLResponse::maximumLength)
        refuseOverlongBody(reply, exchange);
}

void handleReply(QNetworkReply* reply, Exchange& exchange) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (exchange.timedOut || isTransferError(error) || !status.isValid()) {
        std::optional<SessionError> sessionError;
        if (exchange.timedOut)
            sessionError = timeoutError();
        else if (error != QNetworkReply::NoError)
            sessionError = SessionError{kindOf(error, exchange.certificateRefused), static_cast<int>(error),
                                        reply->errorString()};
        exchange.finish(std::nullopt, std::make_exception_ptr(SQRLHTTPError::noResponseCode(sessionError)));
        return;
    }
    const int statusCode = status.toInt();
    if (statusCode != 200) {
        exchange.finish(std::nullopt, std::make_exception_ptr(SQRLHTTPError::unsupportedHTTPResponse(
                                          SQRLHTTPError::HTTPResponse{statusCode, reply->url()})));
        return;
    }
    // An empty body is still a body here: the reply check calls it ZeroLength.
    takeArrivedBody(reply, exchange);
    const QByteArray body = exchange.body;
    try {
        exchange.finish(SQRLResponse::fromData(body), nullptr);
    } catch (const SQRLResponseError&) {
        exchange.finish(std::nullopt, std::current_exception());
    }
}

void startRequest(const std::shared_ptr<SQRLHTTPTransport::Session>& session, QUrl target, QByteArray body,
                  QString userAgent, SQRLTransportProtocol::Completion completion) {
    QList<QSslCertificate> extraCAs;
    std::chrono::milliseconds requestTimeout;
    std::chrono::milliseconds resourceTimeout;
    {
        Settings& s = settings();
        std::lock_guard lock(s.mutex);
        extraCAs = s.extraCAs;
        requestTimeout = s.request;
        resourceTimeout = s.resource;
    }

    QNetworkAccessManager& manager = session->managerOnNetworkThread();
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    // A reply is a few hundred bytes; taken uncompressed, every byte of it counts against the
    // limit, and no small compressed body can unfold into a large one.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!extraCAs.isEmpty())
        tls.addCaCertificates(extraCAs);
    request.setSslConfiguration(tls);

    QNetworkReply* reply = manager.post(request, body);
    // With a small read buffer the network layer stops taking more from the connection until
    // what it has is read, so a long reply is cut short near the limit, not after buffering it.
    reply->setReadBufferSize(SQRLResponse::maximumLength + 1);
    auto exchange = std::make_shared<Exchange>();
    exchange->completion = std::move(completion);

    const auto expire = [reply, exchange] {
        exchange->timedOut = true;
        reply->abort();
    };
    auto* resourceTimer = new QTimer(reply);
    resourceTimer->setSingleShot(true);
    QObject::connect(resourceTimer, &QTimer::timeout, reply, expire);
    resourceTimer->start(resourceTimeout);

    // Our own inactivity timer: the library's transfer time-out reports itself as a cancel.
    auto* idleTimer = new QTimer(reply);
    idleTimer->setSingleShot(true);
    QObject::connect(idleTimer, &QTimer::timeout, reply, expire);
    idleTimer->start(requestTimeout);
    const auto progressed = [idleTimer] {
        idleTimer->start();
    };
    QObject::connect(reply, &QNetworkReply::uploadProgress, idleTimer, progressed);
    QObject::connect(reply, &QNetworkReply::downloadProgress, idleTimer, progressed);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, idleTimer, progressed);

    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [exchange](const QList<QSslError>& errors) {
        exchange->certificateRefused = !errors.isEmpty();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [reply, exchange] { checkDeclaredLength(reply, *exchange); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, exchange] { takeArrivedBody(reply, *exchange); });
    // The reply keeps the session, and so its manager, until it has finished.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, exchange, session] {
        handleReply(reply, *exchange);
        reply->deleteLater();
    });
}

} // namespace

SQRLHTTPTransport::SQRLHTTPTransport()
    : session_(std::make_shared<Session>()) {}

void SQRLHTTPTransport::post(const URLComponents& url, const QString& body, Completion completion) const {
    QUrl target = url;
    target.setScheme(QStringLiteral("https"));
    if (!target.isValid() || target.host().isEmpty()) {
        // Nothing can be sent; report it like any request that got no answer.
        transportLog().info(QStringLiteral("Empty Request Endpoint"));
        if (completion)
            completion(std::nullopt,
                       std::make_exception_ptr(SQRLHTTPError::noResponseCode(
                           SQRLHTTPError::SessionError{SQRLHTTPError::SessionError::Kind::Failed,
                                                       static_cast<int>(QNetworkReply::ProtocolUnknownError),
                                                       QStringLiteral("The link has no https form.")})));
        return;
    }
    const QString endpoint = target.toString(QUrl::FullyEncoded);
    transportLog().info(QStringLiteral("POST Endpoint ") + Logger::privateValue(endpoint));
    if (body.isEmpty())
        transportLog().info(QStringLiteral("Empty Request Body"));
    else
        transportLog().info(QStringLiteral("POST Body ") + Logger::privateValue(body));

    postProgressIndicator(std::nullopt, Texts::NetworkRequest());

    QObject* context = networkThread().context();
    threadHandoff::post(context, [session = session_, target, data = body.toUtf8(), agent = useragent,
                                  completion = std::move(completion)]() mutable {
        startRequest(session, std::move(target), std::move(data), std::move(agent), std::move(completion));
    });
}

void SQRLHTTPTransport::addTrustedCACertificatesForTesting(const QByteArray& pem) {
    Settings& s = settings();
    std::lock_guard lock(s.mutex);
    s.extraCAs += QSslCertificate::fromData(pem, QSsl::Pem);
}

void SQRLHTTPTransport::clearTrustedCACertificatesForTesting() {
    Settings& s = settings();
    std::lock_guard lock(s.mutex);
    s.extraCAs.clear();
}

void SQRLHTTPTransport::setTimeoutsForTesting(std::chrono::milliseconds request,
                                              std::chrono::milliseconds resource) {
    Settings& s = settings();
    std::lock_guard lock(s.mutex);
    s.request = request.count() > 0 ? request : requestTimeout;
    s.resource = resource.count() > 0 ? resource : resourceTimeout;
}

} // namespace signet
