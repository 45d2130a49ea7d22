/*
 * Runs a fake SQRL site over HTTPS on loopback, with a main TLS server and a second one that acts
 * as a redirect target. Each server answers every POST through State::handle, which records the
 * request and asks answer() for a reply chosen by the current Scenario. answer() checks the nut
 * against the outstanding map and verifies the ids, pids and urs Ed25519 signatures over the
 * client and server form values. It then plays query or ident against the in-memory accounts, and
 * each reply's fresh nut comes from sqrlReply. All mutable state lives in State under one mutex,
 * shared by the setters, the readers and the handler threads; stop() wakes any waiting reply
 * before shutting both servers down.
 */
#include "support/TestSQRLSite.h"

#include "support/TestCertificates.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <httplib.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <sodium.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace signet::testing {

namespace {

// Bits of the tif value, which sqrlReply writes in hex. Failure replies below combine
// kCommandFailed, kClientFailure and kIPMatched into 0xC4, or into 0xC0 when the IP is reported as
// not matching.
constexpr quint64 kCurrentIDMatch = 0x001;
constexpr quint64 kPreviousIDMatch = 0x002;
constexpr quint64 kIPMatched = 0x004;
constexpr quint64 kTransientError = 0x020;
constexpr quint64 kCommandFailed = 0x040;
constexpr quint64 kClientFailure = 0x080;
constexpr quint64 kIdentitySuperseded = 0x200;

// Decodes unpadded base64url with libsodium into a buffer one byte larger than the input, which
// suffices because decoding only shrinks data. It returns nullopt rather than a prefix when any of
// the input was left unparsed.
std::optional<QByteArray> fromBase64URL(const QString& text) {
    const QByteArray in = text.toLatin1();
    QByteArray out(in.size() + 1, '\0');
    size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), in.constData(), in.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        end != in.constData() + in.size())
        return std::nullopt;
    out.resize(static_cast<qsizetype>(length));
    return out;
}

QString toBase64URL(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Twelve random bytes encode to sixteen base64url characters with no padding, so every nut is 16
// characters long.
QString randomNut() {
    QByteArray bytes(12, '\0');
    randombytes_buf(bytes.data(), static_cast<size_t>(bytes.size()));
    return toBase64URL(bytes);
}

// A signature that does not decode to 64 bytes, or a public key that is not 32 bytes, counts as
// Invalid rather than Absent. Absent is decided by the callers, from whether the form field exists
// at all.
TestSQRLSite::Check verify(const QString& signature, const QByteArray& publicKey, const QByteArray& message) {
    const auto sig = fromBase64URL(signature);
    if (!sig || sig->size() != crypto_sign_ed25519_BYTES ||
        publicKey.size() != crypto_sign_ed25519_PUBLICKEYBYTES)
        return TestSQRLSite::Check::Invalid;
    const int ok =
        crypto_sign_ed25519_verify_detached(reinterpret_cast<const unsigned char*>(sig->constData()),
                                            reinterpret_cast<const unsigned char*>(message.constData()),
                                            static_cast<unsigned long long>(message.size()),
                                            reinterpret_cast<const unsigned char*>(publicKey.constData()));
    return ok == 0 ? TestSQRLSite::Check::Valid : TestSQRLSite::Check::Invalid;
}

struct Lines {
    QMap<QString, QString> values;
    QStringList order;
};

// Splits on newlines and strips a trailing carriage return, so CRLF and LF lines both parse, and
// blank lines are skipped. A line without '=' gets an empty value. A repeated name keeps its last
// value in the map but appears in order once per occurrence.
Lines parseLines(const QByteArray& text) {
    Lines lines;
    for (const QByteArray& line : text.split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r'))
            l.chop(1);
        if (l.isEmpty())
            continue;
        const qsizetype eq = l.indexOf('=');
        const QString name = QString::fromUtf8(eq < 0 ? l : l.left(eq));
        lines.values.insert(name, eq < 0 ? QString() : QString::fromUtf8(l.mid(eq + 1)));
        lines.order << name;
    }
    return lines;
}

struct Reply {
    int status = 200;
    QByteArray body;
    QString location;
    std::optional<quint64> tif;
};

// Both loaders read from a memory BIO that points into the QByteArray, and each returns null when
// the PEM does not parse.
X509* loadCertificate(const QByteArray& pem) {
    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return cert;
}

EVP_PKEY* loadKey(const QByteArray& pem) {
    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return key;
}

// Picks the server certificate signed by the trusted CA or the one signed by the other CA, so
// tests can see whether the client accepts a chain it was not given.
std::unique_ptr<httplib::SSLServer> makeServer(TestSQRLSite::Certificate certificate) {
    const auto& certs = TestCertificates::shared();
    const bool trusted = certificate == TestSQRLSite::Certificate::TrustedCA;
    X509* cert = loadCertificate(trusted ? certs.serverPem : certs.otherServerPem);
    EVP_PKEY* key = loadKey(trusted ? certs.serverKeyPem : certs.otherServerKeyPem);
    auto server = std::make_unique<httplib::SSLServer>(cert, key);
    // The server's context holds its own references.
    X509_free(cert);
    EVP_PKEY_free(key);
    return server;
}

// Binding to port 0 makes the kernel pick an unused loopback port, which getsockname reads back.
// The socket is closed straight away, and listen() binds that number again later. Returns 0 when
// any step fails, which start() treats as failure.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A successful connect means a listen loop has bound the port, which is how start() knows a server
// is up.
bool portAccepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

} // namespace

struct TestSQRLSite::State {
    Certificate certificate;
    std::unique_ptr<httplib::SSLServer> server;
    std::unique_ptr<httplib::SSLServer> redirectServer;
    std::thread serverThread;
    std::thread redirectThread;
    // True whenever no listen loop is running, including before start(); stop() keeps calling stop
    // on the servers until both flags are true again.
    std::atomic<bool> serverDone{true};
    std::atomic<bool> redirectDone{true};
    int port = 0;
    int redirectPort = 0;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    Scenario scenario = Scenario::ReturningUser;
    int httpStatus = 404;
    std::chrono::milliseconds delay{8000};
    // nut -> what the next server value must be: the issued link text, or a reply body.
    std::map<QString, QByteArray> outstanding;
    // Unlike outstanding, issuedLinks is never erased. That lets answer() tell whether a nut came
    // from issueLink, compared against the decoded server text, or from a reply, compared against
    // the encoded body.
    std::map<QString, QByteArray> issuedLinks;
    std::map<QString, Account> accounts;
    std::vector<RecordedRequest> requests;
    // Atomic because the streaming writers add to it without taking the mutex.
    std::atomic<std::size_t> hugeSent{0};
    // These counters start at construction and are never reset, not even by clearRequests(), so a
    // first post means the first POST this site ever answered.
    int posts = 0;
    int queries = 0;
    int idents = 0;
    QString successURL;

    void handle(int atPort, const httplib::Request& req, httplib::Response& res);
    void sendHuge(Scenario s, httplib::Response& res);
    Reply answer(int atPort, RecordedRequest& rec, std::unique_lock<std::mutex>& lock);
    Reply sqrlReply(quint64 tif, const QString& extra, const QString& path);
    Reply craftedReply(Scenario s, const QString& path);
};

TestSQRLSite::TestSQRLSite(Certificate certificate)
    : d(std::make_unique<State>()) {
    d->certificate = certificate;
    // libsodium must be initialised before randombytes_buf and the signature checks run; if it
    // fails, the test process aborts.
    if (sodium_init() < 0)
        std::abort();
}

TestSQRLSite::~TestSQRLSite() {
    stop();
}

bool TestSQRLSite::start() {
    if (d->server)
        return true;
    d->server = makeServer(d->certificate);
    d->redirectServer = makeServer(d->certificate);
    for (auto* server : {d->server.get(), d->redirectServer.get()}) {
        if (!server->is_valid())
            return false;
        // Each connection serves at most one request, so every POST arrives on a fresh connection.
        server->set_keep_alive_max_count(1);
        // The accept loop then wakes often and sees a stop even when it raced with it.
        server->set_idle_interval(0, 50000);
    }
    // Every POST path goes to the same handler. The port argument tells it which server got the
    // request, which drives the redirect scenarios.
    d->server->Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        d->handle(d->port, req, res);
    });
    d->redirectServer->Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        d->handle(d->redirectPort, req, res);
    });
    // The server only honours stop() once listen() itself runs its loop, so each server gets a
    // free port chosen here and listens on it in its own thread.
    d->port = freeLoopbackPort();
    d->redirectPort = freeLoopbackPort();
    if (d->port <= 0 || d->redirectPort <= 0)
        return false;
    {
        std::lock_guard lock(d->mutex);
        d->stopping = false;
    }
    // Set false before the threads exist, so that neither the wait below nor stop() mistakes a
    // loop that has not begun for one that has ended.
    d->serverDone = false;
    d->redirectDone = false;
    d->serverThread = std::thread([this] {
        d->server->listen("127.0.0.1", d->port);
        d->serverDone = true;
    });
    d->redirectThread = std::thread([this] {
        d->redirectServer->listen("127.0.0.1", d->redirectPort);
        d->redirectDone = true;
    });
    // Waits up to ten seconds, polling every 2 ms, for both ports to accept connections. A listen
    // thread that has already returned means its listen gave up, so start() stops waiting and
    // reports failure.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(portAccepts(d->port) && portAccepts(d->redirectPort))) {
        if (d->serverDone || d->redirectDone || std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void TestSQRLSite::stop() {
    if (!d->server)
        return;
    {
        std::lock_guard lock(d->mutex);
        // Set under the mutex so that a SlowReply wait, which checks it in its predicate, cannot
        // miss the notify that follows; streaming writers also stop at their next block.
        d->stopping = true;
    }
    d->wake.notify_all();
    // A stop that comes before the server's loop has begun is not seen, so ask until both loops
    // have ended.
    while (!d->serverDone || !d->redirectDone) {
        d->server->stop();
        d->redirectServer->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (d->serverThread.joinable())
        d->serverThread.join();
    if (d->redirectThread.joinable())
        d->redirectThread.join();
    // Resetting the servers lets start() build fresh ones and makes a second stop() return at
    // once.
    d->server.reset();
    d->redirectServer.reset();
}

int TestSQRLSite::port() const {
    return d->port;
}

int TestSQRLSite::redirectPort() const {
    return d->redirectPort;
}

QByteArray TestSQRLSite::trustedCACertificatePem() {
    return TestCertificates::shared().trustedCAPem;
}

void TestSQRLSite::setScenario(Scenario scenario) {
    std::lock_guard lock(d->mutex);
    d->scenario = scenario;
}

void TestSQRLSite::setHTTPStatus(int status) {
    std::lock_guard lock(d->mutex);
    d->httpStatus = status;
}

void TestSQRLSite::setReplyDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(d->mutex);
    d->delay = delay;
}

int TestSQRLSite::httpStatus() const {
    std::lock_guard lock(d->mutex);
    return d->httpStatus;
}

std::chrono::milliseconds TestSQRLSite::replyDelay() const {
    std::lock_guard lock(d->mutex);
    return d->delay;
}

QString TestSQRLSite::issueLink(const QString& path, const QString& extraQuery, const QString& host) {
    std::lock_guard lock(d->mutex);
    const QString nut = randomNut();
    const QString link =
        QStringLiteral("sqrl://%1:%2%3?nut=%4%5").arg(host).arg(d->port).arg(path, nut, extraQuery);
    d->outstanding[nut] = link.toUtf8();
    d->issuedLinks[nut] = link.toUtf8();
    return link;
}

void TestSQRLSite::addAccount(const QString& idk, const Account& account) {
    std::lock_guard lock(d->mutex);
    d->accounts[idk] = account;
}

std::optional<TestSQRLSite::Account> TestSQRLSite::account(const QString& idk) const {
    std::lock_guard lock(d->mutex);
    const auto it = d->accounts.find(idk);
    if (it == d->accounts.end())
        return std::nullopt;
    return it->second;
}

QString TestSQRLSite::successURL() const {
    std::lock_guard lock(d->mutex);
    // Without an explicit URL, replies point to /success on the main port, the same default that
    // answer() builds for ident.
    return d->successURL.isEmpty() ? QStringLiteral("https://127.0.0.1:%1/success").arg(d->port)
                                   : d->successURL;
}

void TestSQRLSite::setSuccessURL(const QString& url) {
    std::lock_guard lock(d->mutex);
    d->successURL = url;
}

QStringList TestSQRLSite::askParts() {
    return {QStringLiteral("Do you accept the terms?"), QStringLiteral("Yes;https://127.0.0.1/terms"),
            QStringLiteral("No")};
}

// Each part is base64url-encoded on its own and the parts are joined with '~', so the three parts
// here give two tildes.
QString TestSQRLSite::askValue() {
    QStringList encoded;
    for (const QString& part : askParts())
        encoded << toBase64URL(part.toUtf8());
    return encoded.join(QLatin1Char('~'));
}

std::size_t TestSQRLSite::hugeBytesSent() const {
    return d->hugeSent.load();
}

std::vector<TestSQRLSite::RecordedRequest> TestSQRLSite::requests() const {
    std::lock_guard lock(d->mutex);
    return d->requests;
}

void TestSQRLSite::clearRequests() {
    std::lock_guard lock(d->mutex);
    d->requests.clear();
}

// Form fields are split on '&' and '=' without percent-decoding, which leaves base64url values
// intact. A duplicated name keeps its last value but appears in formOrder each time.
void TestSQRLSite::State::handle(int atPort, const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec;
    rec.port = atPort;
    rec.path = QString::fromStdString(req.path);
    rec.nut = QString::fromStdString(req.get_param_value("nut"));
    rec.userAgent = QString::fromStdString(req.get_header_value("User-Agent"));
    rec.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
    rec.acceptEncoding = QString::fromStdString(req.get_header_value("Accept-Encoding"));
    rec.body = QByteArray::fromStdString(req.body);
    for (const QByteArray& field : rec.body.split('&')) {
        if (field.isEmpty())
            continue;
        const qsizetype eq = field.indexOf('=');
        const QString name = QString::fromUtf8(eq < 0 ? field : field.left(eq));
        rec.form.insert(name, eq < 0 ? QString() : QString::fromUtf8(field.mid(eq + 1)));
        rec.formOrder << name;
    }

    std::unique_lock lock(mutex);
    // Huge replies are recorded with status 200 and no reply body. The streaming is left to
    // sendHuge's providers, which take the mutex themselves for each block.
    if (scenario == Scenario::ReplyHugeChunked || scenario == Scenario::ReplyHugeDeclared) {
        const Scenario s = scenario;
        rec.status = 200;
        requests.push_back(rec);
        lock.unlock();
        sendHuge(s, res);
        return;
    }
    const Reply reply = answer(atPort, rec, lock);
    // The reply's status, body and tif are copied into the record before it is stored, so tests
    // see exactly what was sent.
    rec.status = reply.status;
    rec.replyBody = reply.body;
    rec.tif = reply.tif;
    requests.push_back(rec);
    lock.unlock();

    res.status = reply.status;
    if (!reply.location.isEmpty())
        res.set_header("Location", reply.location.toStdString());
    res.set_content(reply.body.toStdString(), "text/plain");
}

// Both variants send hugeReplyLength bytes in 64 KiB (65536-byte) blocks, and the last block is
// cut to what remains. Writing ends early when stop() is in progress or the sink refuses a write,
// and hugeSent then shows how far it got.
void TestSQRLSite::State::sendHuge(Scenario s, httplib::Response& res) {
    // Written block by block, so only what the client takes is ever made.
    const auto block = std::make_shared<std::string>(std::size_t(64) << 10, 'A');
    const auto write = [this, block](std::size_t offset, httplib::DataSink& sink) {
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return false;
        }
        const std::size_t n = std::min(block->size(), TestSQRLSite::hugeReplyLength - offset);
        if (!sink.write(block->data(), n))
            return false;
        hugeSent += n;
        return true;
    };
    // The declared variant announces its length up front. The chunked one below has no length, so
    // it must call sink.done() itself once the offset reaches the total.
    if (s == Scenario::ReplyHugeDeclared) {
        res.set_content_provider(TestSQRLSite::hugeReplyLength, "text/plain",
                                 [write](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     return write(offset, sink);
                                 });
        return;
    }
    res.set_chunked_content_provider("text/plain", [write](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= TestSQRLSite::hugeReplyLength) {
            sink.done();
            return true;
        }
        return write(offset, sink);
    });
}

// The tif is written in uppercase hex, so kCurrentIDMatch | kIPMatched becomes 5 and 0xC4 becomes
// C4. The whole text is base64url-encoded, and that encoded body is what the next request carrying
// the new nut must send back as server.
Reply TestSQRLSite::State::sqrlReply(quint64 tif, const QString& extra, const QString& path) {
    const QString nut = randomNut();
    const QString text = QStringLiteral("ver=1\r\nnut=%1\r\ntif=%2\r\nqry=%3?nut=%1\r\n")
                             .arg(nut, QString::number(tif, 16).toUpper(), path) +
                         extra;
    Reply reply;
    reply.body = toBase64URL(text.toUtf8()).toLatin1();
    reply.tif = tif;
    outstanding[nut] = reply.body;
    return reply;
}

// Builds the malformed replies answered to the first POST. Some are raw bodies that are not
// base64url or not UTF-8; the rest encode text with one line left out or a different tif. None of
// these nuts is put in outstanding, so a follow-up request using one fails the nut check.
Reply TestSQRLSite::State::craftedReply(Scenario s, const QString& path) {
    const QString nut = randomNut();
    const QString qry = QStringLiteral("qry=%1?nut=%2\r\n").arg(path, nut);
    const QString nutLine = QStringLiteral("nut=%1\r\n").arg(nut);
    QByteArray text;
    Reply reply;
    switch (s) {
    case Scenario::ReplyZeroLength:
        return reply;
    case Scenario::ReplyTooLong:
        reply.body = QByteArray(2049, 'A');
        return reply;
    case Scenario::ReplyNotUTF8:
        reply.body = QByteArray("\xff\xfe\xfd", 3);
        return reply;
    case Scenario::ReplyNotBase64URL:
        reply.body = "not base64!";
        return reply;
    case Scenario::ReplyDecodedNotUTF8:
        reply.body = toBase64URL(QByteArray("ver=1\r\n\xff\xfe\r\n")).toLatin1();
        return reply;
    case Scenario::ReplyMissingVer:
        text = (nutLine + QStringLiteral("tif=5\r\n") + qry).toUtf8();
        break;
    case Scenario::ReplyMissingNut:
        text = (QStringLiteral("ver=1\r\ntif=5\r\n") + qry).toUtf8();
        break;
    case Scenario::ReplyMissingTIF:
        text = (QStringLiteral("ver=1\r\n") + nutLine + qry).toUtf8();
        break;
    case Scenario::ReplyMissingQry:
        text = (QStringLiteral("ver=1\r\n") + nutLine + QStringLiteral("tif=5\r\n")).toUtf8();
        break;
    case Scenario::ReplyBadIDAssociation:
        text = (QStringLiteral("ver=1\r\n") + nutLine + QStringLiteral("tif=105\r\n") + qry).toUtf8();
        break;
    case Scenario::ReplyFunctionNotSupported:
        text = (QStringLiteral("ver=1\r\n") + nutLine + QStringLiteral("tif=15\r\n") + qry).toUtf8();
        break;
    case Scenario::ReplyHardError:
        // C4 sets kClientFailure, kCommandFailed and kIPMatched together.
        text = (QStringLiteral("ver=1\r\n") + nutLine + QStringLiteral("tif=C4\r\n") + qry).toUtf8();
        break;
    default:
        break;
    }
    reply.body = toBase64URL(text).toLatin1();
    return reply;
}

// Called with the lock held, and only the SlowReply wait releases it. Cases are tried in this
// order: HTTP error, slow reply, first-POST redirect, first-POST crafted reply, then the nut and
// signature checks, and finally query or ident.
Reply TestSQRLSite::State::answer(int atPort, RecordedRequest& rec, std::unique_lock<std::mutex>& lock) {
    ++posts;
    const bool firstPost = posts == 1;
    const Scenario s = scenario;

    if (s == Scenario::HTTPError) {
        Reply reply;
        reply.status = httpStatus;
        reply.body = "error";
        return reply;
    }
    if (s == Scenario::SlowReply) {
        const auto until = std::chrono::steady_clock::now() + delay;
        // wait_until releases the mutex while it waits, so setters, other handlers and stop() can
        // run. It ends early only when stopping is set, and the reply is then an empty 503.
        wake.wait_until(lock, until, [this] { return stopping; });
        if (stopping) {
            Reply reply;
            reply.status = 503;
            return reply;
        }
    }
    // Only the first POST on the main port is redirected, and 307 keeps the method and body. The
    // nut is not consumed here, so the repeated POST still passes the nut check.
    if (firstPost && atPort == port &&
        (s == Scenario::RedirectToOtherPort || s == Scenario::RedirectSameOrigin)) {
        Reply reply;
        reply.status = 307;
        reply.location =
            s == Scenario::RedirectToOtherPort
                ? QStringLiteral("https://127.0.0.1:%1%2?nut=%3").arg(redirectPort).arg(rec.path, rec.nut)
                : QStringLiteral("/sqrl-moved?nut=%1").arg(rec.nut);
        return reply;
    }

    const QString path = QStringLiteral("/sqrl");
    switch (s) {
    case Scenario::ReplyZeroLength:
    case Scenario::ReplyTooLong:
    case Scenario::ReplyNotUTF8:
    case Scenario::ReplyNotBase64URL:
    case Scenario::ReplyDecodedNotUTF8:
    case Scenario::ReplyMissingVer:
    case Scenario::ReplyMissingNut:
    case Scenario::ReplyMissingTIF:
    case Scenario::ReplyMissingQry:
    case Scenario::ReplyBadIDAssociation:
    case Scenario::ReplyFunctionNotSupported:
    case Scenario::ReplyHardError:
        if (firstPost)
            return craftedReply(s, path);
        break;
    default:
        break;
    }

    // IPMismatch removes kIPMatched from every reply built with ip.
    const quint64 ip = s == Scenario::IPMismatch ? 0 : kIPMatched;
    const quint64 failed = kCommandFailed | kClientFailure | ip;

    // The nut and the server value.
    const auto pending = outstanding.find(rec.nut);
    rec.nutOutstanding = pending != outstanding.end();
    const QString server = rec.form.value(QStringLiteral("server"));
    if (const auto decoded = fromBase64URL(server))
        rec.serverText = *decoded;
    if (rec.nutOutstanding) {
        const bool isLink = issuedLinks.count(rec.nut) > 0;
        rec.serverMatches = isLink ? rec.serverText == pending->second : server.toLatin1() == pending->second;
        // Erasing the nut makes each one single-use, so a replayed request fails the checks below.
        outstanding.erase(pending);
    }

    // The client value.
    const QString client = rec.form.value(QStringLiteral("client"));
    if (const auto decoded = fromBase64URL(client)) {
        rec.clientText = *decoded;
        const Lines lines = parseLines(*decoded);
        rec.client = lines.values;
        rec.clientOrder = lines.order;
    }
    // The signatures cover the client and server form values exactly as sent, concatenated with no
    // separator.
    const QByteArray message = client.toLatin1() + server.toLatin1();
    const QString idk = rec.client.value(QStringLiteral("idk"));
    const QString pidk = rec.client.value(QStringLiteral("pidk"));
    const auto idkBytes = fromBase64URL(idk).value_or(QByteArray());
    const auto pidkBytes = fromBase64URL(pidk).value_or(QByteArray());
    rec.ids = rec.form.contains(QStringLiteral("ids"))
                  ? verify(rec.form.value(QStringLiteral("ids")), idkBytes, message)
                  : Check::Absent;
    if (rec.form.contains(QStringLiteral("pids")))
        rec.pids = verify(rec.form.value(QStringLiteral("pids")), pidkBytes, message);
    const auto known = accounts.find(idk);
    const auto previous = pidk.isEmpty() ? accounts.end() : accounts.find(pidk);
    // urs is verified with the stored vuk of the account named by pidk; when no such account
    // exists, any urs counts as Invalid.
    if (rec.form.contains(QStringLiteral("urs"))) {
        rec.urs = previous == accounts.end()
                      ? Check::Invalid
                      : verify(rec.form.value(QStringLiteral("urs")), previous->second.vuk, message);
    }

    // Sending pidk without a pids signature fails just as a bad pids does.
    const bool pidsMissing = !pidk.isEmpty() && rec.pids == Check::Absent;
    // Any failed check gets 0xC4 (or 0xC0 under IPMismatch) with a fresh outstanding nut, which a
    // retry can use.
    if (!rec.nutOutstanding || !rec.serverMatches || rec.ids != Check::Valid || rec.pids == Check::Invalid ||
        pidsMissing || rec.urs == Check::Invalid ||
        rec.client.value(QStringLiteral("ver")) != QLatin1String("1"))
        return sqrlReply(failed, {}, path);

    const QString cmd = rec.client.value(QStringLiteral("cmd"));
    const QStringList options =
        rec.client.value(QStringLiteral("opt")).split(QLatin1Char('~'), Qt::SkipEmptyParts);
    if (cmd == QLatin1String("query")) {
        ++queries;
        // StaleNut fails every query as a transient error, while TransientErrorThenSuccess fails
        // only the first query since construction.
        if (s == Scenario::StaleNut || (s == Scenario::TransientErrorThenSuccess && queries == 1))
            return sqrlReply(kTransientError | kCommandFailed | kIPMatched, {}, path);
        if (s == Scenario::SupersededIdentity)
            return sqrlReply(kIdentitySuperseded | ip, {}, path);
        // Odd-numbered queries include kIPMatched and even ones do not, so the first gives 0x64
        // and the second 0x60.
        if (s == Scenario::AlternatingTransientErrors)
            return sqrlReply(kTransientError | kCommandFailed | (queries % 2 == 1 ? kIPMatched : 0), {},
                             path);
        if (known != accounts.end()) {
            const QString ask = s == Scenario::QuestionWithTwoButtons
                                    ? QStringLiteral("ask=%1\r\n").arg(askValue())
                                    : QString();
            return sqrlReply(kCurrentIDMatch | ip, ask, path);
        }
        // A query with an unknown idk but a known pidk gets kPreviousIDMatch plus that previous
        // account's suk.
        if (previous != accounts.end())
            return sqrlReply(kPreviousIDMatch | ip,
                             QStringLiteral("suk=%1\r\n").arg(toBase64URL(previous->second.suk)), path);
        return sqrlReply(ip, {}, path);
    }
    if (cmd == QLatin1String("ident")) {
        ++idents;
        if (s == Scenario::TransientErrorOnFirstIdent && idents == 1)
            return sqrlReply(kTransientError | kCommandFailed | kIPMatched, {}, path);
        // Under IPMismatch an ident is refused unless opt lists noiptest, and the refusal still
        // reports kCurrentIDMatch for a known account.
        if (s == Scenario::IPMismatch && !options.contains(QLatin1String("noiptest")))
            return sqrlReply(kCommandFailed | (known != accounts.end() ? kCurrentIDMatch : 0), {}, path);
        const QString url =
            QStringLiteral("url=%1\r\n")
                .arg(successURL.isEmpty() ? QStringLiteral("https://127.0.0.1:%1/success").arg(port)
                                          : successURL);
        if (known != accounts.end())
            return sqrlReply(kCurrentIDMatch | ip, url, path);
        const auto suk = fromBase64URL(rec.client.value(QStringLiteral("suk")));
        const auto vuk = fromBase64URL(rec.client.value(QStringLiteral("vuk")));
        // A new account needs suk and vuk that each decode to exactly 32 bytes.
        if (!suk || !vuk || suk->size() != 32 || vuk->size() != 32)
            return sqrlReply(failed, {}, path);
        // Replacing a previous identity needs a valid urs; the old account is then erased, and the
        // new one is stored under idk.
        if (previous != accounts.end()) {
            if (rec.urs != Check::Valid)
                return sqrlReply(failed, {}, path);
            accounts.erase(previous);
        }
        accounts[idk] = Account{*suk, *vuk};
        return sqrlReply(kCurrentIDMatch | ip, url, path);
    }
    return sqrlReply(kCommandFailed | kClientFailure | ip, {}, path);
}

} // namespace signet::testing
