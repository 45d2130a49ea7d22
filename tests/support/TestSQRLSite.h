#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace signet::testing {

// A small SQRL web site for tests: an HTTPS server on 127.0.0.1 (a free port) whose certificate
// is made at test start (see TestCertificates). It behaves as the client expects of a site:
//
//  - issueLink() hands out a sqrl:// link with a fresh nut; every reply hands out the next nut in
//    "nut" and "qry", and each nut is accepted once.
//  - Each POST must carry an outstanding nut in its query. Its form body ("client", "server",
//    "ids", "pids", "urs") is decoded; the server value must equal the issued link text (first
//    request of a login) or the site's own last reply body (later requests); "ids", "pids" and
//    "urs" are verified with libsodium against "idk", "pidk" and the stored verify unlock key.
//  - A request that fails a check is answered with the flags 0x0C4 (client failure), which the
//    client reports as a hard error. What was checked is recorded either way.
//  - Accounts map a site public key (idk) to the stored server unlock key and verify unlock key;
//    an ident from an unknown identity with "suk" and "vuk" creates one, an ident whose previous
//    identity is known (and whose "urs" verifies) moves that account to the new identity.
//
// Typical use:
//     TestSQRLSite site;                        // or TestSQRLSite(Certificate::OtherCA)
//     QVERIFY(site.start());
//     transportTrusts(site.trustedCACertificatePem());
//     site.setScenario(Scenario::ReturningUser);
//     site.addAccount(idk, suk, vuk);
//     const QString link = site.issueLink();    // sqrl://127.0.0.1:<port>/sqrl?nut=...
//     ... run the client against link ...
//     const auto requests = site.requests();    // what the site saw and answered, in order
//
// The site is thread safe; handlers run on the server's own threads. stop() (also run by the
// destructor) wakes a delayed reply at once.
class TestSQRLSite {
public:
    enum class Scenario {
        // Flags from the accounts: 0x004 always, 0x001 for a known idk, 0x002 for a known pidk
        // (then "suk" carries the stored server unlock key). Ident replies carry "url".
        NewUser,
        ReturningUser,
        PreviousIdentityKnown,
        // The first query is answered 0x064 (transient error, command failed), then as usual.
        TransientErrorThenSuccess,
        // Every query is answered 0x064.
        StaleNut,
        // 0x004 never set; an ident without the option "noiptest" fails with 0x040.
        IPMismatch,
        // Queries are answered 0x204 (identity superseded).
        SupersededIdentity,
        // A known identity's query carries "ask": a message and two buttons, the first with an
        // address (see askValue()).
        QuestionWithTwoButtons,
        // Replies to the first POST that fail the client's reply checks.
        ReplyZeroLength,
        ReplyTooLong,
        ReplyNotUTF8,
        ReplyNotBase64URL,
        ReplyDecodedNotUTF8,
        ReplyMissingVer,
        ReplyMissingNut,
        ReplyMissingTIF,
        ReplyMissingQry,
        ReplyBadIDAssociation,
        ReplyFunctionNotSupported,
        ReplyHardError,
        // Every POST is answered with httpStatus() (404 unless set).
        HTTPError,
        // Every reply waits replyDelay() (8 s unless set) before it is sent.
        SlowReply,
        // The first POST is answered 307 to the same path on a second server of this site
        // (another port, same certificate); that server answers as usual.
        RedirectToOtherPort,
        // The first POST is answered 307 to "/sqrl-moved" on the same server.
        RedirectSameOrigin,
        // Queries are answered 0x064 and 0x060 in turn: transient errors whose flags differ.
        AlternatingTransientErrors,
        // The first ident is answered 0x064 (transient error, command failed), then as usual.
        TransientErrorOnFirstIdent,
        // Every POST is answered with 512 MiB of "A": chunked, or with that Content-Length.
        ReplyHugeChunked,
        ReplyHugeDeclared,
    };

    static inline constexpr std::size_t hugeReplyLength = std::size_t(512) << 20;

    enum class Certificate { TrustedCA, OtherCA };

    // A verified signature field: not sent, verified, or sent and refused.
    enum class Check { Absent, Valid, Invalid };

    struct RecordedRequest {
        int port = 0; // the server that received it (main or redirect target)
        QString path;
        QString nut; // the query's "nut" value
        QString userAgent;
        QString contentType;
        QString acceptEncoding;
        QByteArray body;               // the form body as received
        QMap<QString, QString> form;   // its fields
        QStringList formOrder;         // field names in order
        QByteArray clientText;         // the decoded client value (CR LF lines)
        QMap<QString, QString> client; // its name=value lines
        QStringList clientOrder;       // line names in order
        QByteArray serverText;         // the decoded server value
        bool nutOutstanding = false;
        bool serverMatches = false; // the server value is the issued link or last reply
        Check ids = Check::Absent;
        Check pids = Check::Absent;
        Check urs = Check::Absent;
        int status = 0; // what the site answered
        QByteArray replyBody;
        std::optional<quint64> tif; // the reply's flags, when it sent well-formed ones
    };

    struct Account {
        QByteArray suk; // raw 32 bytes
        QByteArray vuk; // raw 32 bytes
    };

    explicit TestSQRLSite(Certificate certificate = Certificate::TrustedCA);
    ~TestSQRLSite();
    TestSQRLSite(const TestSQRLSite&) = delete;
    TestSQRLSite& operator=(const TestSQRLSite&) = delete;

    // Binds 127.0.0.1 on free ports and serves on background threads; false when binding fails.
    [[nodiscard]] bool start();
    void stop();
    [[nodiscard]] int port() const;
    [[nodiscard]] int redirectPort() const;

    // The CA certificate (PEM) the client must trust to accept this site; with
    // Certificate::OtherCA the site's certificate is signed by a different CA.
    [[nodiscard]] static QByteArray trustedCACertificatePem();

    void setScenario(Scenario scenario);
    void setHTTPStatus(int status);
    void setReplyDelay(std::chrono::milliseconds delay);
    [[nodiscard]] int httpStatus() const;
    [[nodiscard]] std::chrono::milliseconds replyDelay() const;

    // A fresh link "sqrl://<host>:<port><path>?nut=<nut>" followed by extraQuery (for example
    // "&can=..."), whose nut is outstanding until a POST uses it. The text is kept as written, so
    // a path or query with escapes, or a host such as "LocalHost", must come back unchanged as
    // the first request's server value.
    [[nodiscard]] QString issueLink(const QString& path = QStringLiteral("/sqrl"),
                                    const QString& extraQuery = {},
                                    const QString& host = QStringLiteral("127.0.0.1"));

    // idk: base64url site public key as the client sends it.
    void addAccount(const QString& idk, const Account& account);
    [[nodiscard]] std::optional<Account> account(const QString& idk) const;

    // The success address ident replies carry in "url"; setSuccessURL replaces it (for a page
    // a browser can load).
    [[nodiscard]] QString successURL() const;
    void setSuccessURL(const QString& url);
    // The "ask" value of Scenario::QuestionWithTwoButtons, and its decoded parts.
    [[nodiscard]] static QString askValue();
    [[nodiscard]] static QStringList askParts();

    // Bytes of the huge replies handed to the connection so far.
    [[nodiscard]] std::size_t hugeBytesSent() const;

    [[nodiscard]] std::vector<RecordedRequest> requests() const;
    void clearRequests();

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace signet::testing
