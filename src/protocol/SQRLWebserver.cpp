/*
 * Runs a local HTTP server on SQRL_HTTP_PORT that takes a browser's SQRL link and passes it to a
 * delegate. The default GET handler checks the Host and Origin headers and decodes the last path
 * component as a base64url link. It then hands the link and an answer completion to the delegate
 * on the main thread, and that completion later answers the waiting browser. A second handler
 * serves a transparent GIF. The static pages give the fixed failure and close-tab answers.
 */
#include "protocol/SQRLWebserver.h"

#include "platform/net/EmbeddedHttpServer.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Logger.h"

#include <QStringDecoder>

namespace signet {

namespace {

const Logger& log() {
    static const Logger logger("SQRLWebserver");
    return logger;
}

EmbeddedHttpServer::Response toEmbedded(const WebserverResponse& response) {
    return EmbeddedHttpServer::Response{response.statusCode, response.contentType, response.body,
                                        response.headers};
}

WebserverResponse failurePage(const char* text) {
    // Every failure page shares this markup, with the fixed reason placed after "SQRL Failed - ".
    return WebserverResponse::html(
        QStringLiteral("<html><body><p>SQRL Failed - %1</p></body></html>").arg(QLatin1String(text)));
}

// A page of another site must not reach this server through a name that resolves to loopback.
// The one Host header must name this server as sent: no escapes, no second header that a proxy
// or the browser might read instead.
bool isOwnHost(const EmbeddedHttpServer::Request& request) {
    const std::optional<QByteArray> host = request.header(QByteArrayLiteral("Host"));
    if (!host || request.headerCount(QByteArrayLiteral("Host")) != 1)
        return false;
    const QByteArray port = QByteArray::number(SQRLWebserver::SQRL_HTTP_PORT);
    for (const QByteArray& name :
         {QByteArrayLiteral("localhost"), QByteArrayLiteral("127.0.0.1"), QByteArrayLiteral("[::1]")}) {
        // The header must equal name:port exactly apart from letter case. "LOCALHOST:<port>"
        // passes, while a bare "localhost" or another port fails.
        if (host->compare(name + ':' + port, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

EmbeddedHttpServer::Response forbidden() {
    return EmbeddedHttpServer::Response{
        403, QByteArrayLiteral("text/plain; charset=utf-8"), QByteArrayLiteral("Forbidden"), {}};
}

std::optional<QString> decodeLastPathComponent(const QUrl& url) {
    // FullyDecoded turns percent escapes back into characters before the last segment is taken. A
    // path ending in '/' gives an empty segment and so nullopt.
    const QString path = url.path(QUrl::FullyDecoded);
    QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (last.isEmpty())
        return std::nullopt;
    // Padding to a multiple of four lets Qt decode unpadded base64url: "YWI" becomes "YWI=".
    while (last.size() % 4 != 0)
        last += QLatin1Char('=');
    last.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    const auto decoded = QByteArray::fromBase64Encoding(
        last.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Comparing the Latin-1 and UTF-8 forms refuses any non-ASCII character, since such characters
    // encode differently in the two.
    if (!decoded || last.toLatin1() != last.toUtf8())
        return std::nullopt;
    // The stateless UTF-8 decoder flags invalid bytes through hasError, so they yield nullopt
    // rather than replacement characters.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

void handleBrowserRequest(const std::weak_ptr<SQRLWebserverDelegateProtocol>& delegate,
                          const EmbeddedHttpServer::Request& request,
                          const EmbeddedHttpServer::AnswerChannel& channel) {
    // Wraps the channel so that the page builders can answer with a WebserverResponse; an empty
    // response passes on as nullopt.
    const WebserverResponseCompletion completion([channel](std::optional<WebserverResponse> response) {
        channel(response ? std::optional(toEmbedded(*response)) : std::nullopt);
    });
    if (!isOwnHost(request)) {
        // A foreign Host is answered directly on the channel, before any header is logged.
        channel(forbidden());
        return;
    }
    // Header names are logged in plain text and their values as private values.
    for (const auto& [name, value] : request.headers)
        log().notice(QString::fromLatin1(name) + QStringLiteral(": ") +
                     Logger::privateValue(QString::fromUtf8(value)));

    std::optional<Browser> browser;
    if (const auto userAgent = request.header(QByteArrayLiteral("User-Agent"))) {
        browser = browserFromUserAgent(QString::fromUtf8(*userAgent));
        if (browser)
            log().notice(QStringLiteral("Browser: ") + caseName(*browser));
    }
    // Present counts, whatever the value: an empty or blank Origin is still a script's request.
    if (request.header(QByteArrayLiteral("Origin"))) {
        completion(SQRLWebserver::refusalPage());
        return;
    }
    // The checks run in order, so a request gets the first page that applies: refusal, rubbish,
    // undecodable, then invalid link.
    if (!request.url.isValid()) {
        completion(SQRLWebserver::rubbishPage());
        return;
    }
    const std::optional<QString> text = decodeLastPathComponent(request.url);
    if (!text) {
        completion(SQRLWebserver::undecodablePage());
        return;
    }
    const URLComponents link(*text, QUrl::StrictMode);
    // An empty decoded text is refused even when URLComponents accepts it.
    if (!link.isValid() || text->isEmpty()) {
        completion(SQRLWebserver::invalidLinkPage());
        return;
    }
    // The transaction changes only on the main thread.
    DispatchQueue::main().async([delegate, link, url = request.url, completion, browser] {
        // The delegate is held weakly, and once it is gone the browser gets the no-transaction
        // page instead.
        if (const auto target = delegate.lock())
            target->didReceiveBrowserRequest(link, url, completion, browser);
        else
            completion(SQRLWebserver::noTransactionPage());
    });
}

} // namespace

SQRLWebserver::SQRLWebserver(std::weak_ptr<SQRLWebserverDelegateProtocol> delegate)
    : delegate_(std::move(delegate))
    , webServer_(std::make_unique<EmbeddedHttpServer>()) {
    // setLogLevel is static, so it applies to EmbeddedHttpServer as a whole, not only to this
    // instance.
    EmbeddedHttpServer::setLogLevel(EmbeddedHttpServer::LogLevel::ErrorsOnly);
    webServer_->setUnansweredResponse(toEmbedded(noTransactionPage()));
    // The handler captures a copy of the weak delegate and does not use this, so it depends on no
    // state of this SQRLWebserver.
    webServer_->addDefaultGetHandler([delegate = delegate_](const EmbeddedHttpServer::Request& request,
                                                            EmbeddedHttpServer::AnswerChannel channel) {
        handleBrowserRequest(delegate, request, channel);
    });
    // GIF requests get the same Host check as the default handler and a 403 otherwise.
    webServer_->addGetHandler(QStringLiteral("/.*.gif"), [](const EmbeddedHttpServer::Request& request) {
        if (!isOwnHost(request))
            return forbidden();
        return toEmbedded(transparentGIFResponse());
    });
    // Both handlers are added before start, so the server begins listening with them in place.
    start();
}

SQRLWebserver::~SQRLWebserver() {
    stop();
}

void SQRLWebserver::start() {
    // Calling start while the server is running does nothing, and a failed start is only logged,
    // not thrown.
    if (webServer_->isRunning())
        return;
    if (webServer_->start(SQRL_HTTP_PORT)) {
        log().notice(QStringLiteral("Visit ") + webServer_->serverURL().value_or(QUrl()).toString() +
                     QStringLiteral(" in your web browser"));
    } else {
        log().notice(QStringLiteral("Failed to Start Webserver"));
    }
}

void SQRLWebserver::stop() {
    webServer_->stop();
}

bool SQRLWebserver::isRunning() const {
    return webServer_->isRunning();
}

void SQRLWebserver::setAnswerBoundForTesting(std::chrono::milliseconds bound) {
    webServer_->setAnswerBound(bound);
}

int SQRLWebserver::waitingRequestCount() const {
    return webServer_->waitingCount();
}

void SQRLWebserver::setReadTimeoutForTesting(std::chrono::milliseconds timeout) {
    webServer_->setReadTimeout(timeout);
}

WebserverResponse SQRLWebserver::closeTabPage() {
    // Built once on first use and then reused. A missing CloseTab resource falls back to a short
    // built-in page.
    static const WebserverResponse page = [] {
        const std::optional<QByteArray> content =
            Bundle::main().resource(QStringLiteral("CloseTab"), QStringLiteral("html"));
        // Without the page the browser still learns that the login is done.
        return WebserverResponse::data(
            content.value_or(QByteArrayLiteral("<html><body><p>You can close this tab.</p></body></html>")),
            QByteArrayLiteral("text/html"));
    }();
    return page;
}

WebserverResponse SQRLWebserver::transparentGIFResponse() {
    // Read from the bundle on every call. Without the resource, the request gets the rubbish page.
    const std::optional<QByteArray> gif =
        Bundle::main().resource(QStringLiteral("Transparent"), QStringLiteral("gif"));
    if (!gif)
        return rubbishPage();
    return WebserverResponse::data(*gif, QByteArrayLiteral("image/gif"));
}

WebserverResponse SQRLWebserver::refusalPage() {
    return failurePage("Website Sent Query From Javascript This is not allowed");
}

WebserverResponse SQRLWebserver::rubbishPage() {
    return failurePage("Website Sent Rubbish");
}

WebserverResponse SQRLWebserver::undecodablePage() {
    return failurePage("URL Last Path Component is not bas64URLdecodable");
}

WebserverResponse SQRLWebserver::invalidLinkPage() {
    return failurePage("URL Last Path Component Does not Decode to a valid SQRLURL");
}

WebserverResponse SQRLWebserver::noTransactionPage() {
    return failurePage("Unable to Communicate with In-Flight Auth");
}

WebserverResponse SQRLWebserver::loginFailedPage() {
    return failurePage("Login Did Not Complete");
}

} // namespace signet
