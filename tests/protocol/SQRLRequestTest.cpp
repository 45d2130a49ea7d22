/*
 * Tests building, signing and sending requests with a fixture identity. The first four tests sign
 * offline. They check which signatures appear: ids every time, pids only with a previous identity,
 * and urs only for ident with a previous identity and a stashed reply carrying suk. They also
 * check which key failures stop signing. The remaining tests run whole exchanges against a local
 * test site through step, which wraps sendSQRLRequest in a Future, counts model-update
 * notifications and blocks until success or error. A TransactionStructure carries state between
 * steps, and each reply is stashed before the next command.
 */
#include "protocol/SQRLRequest.h"
#include "keeping/Client.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/runtime/Logger.h"
#include "platform/runtime/NotificationCenter.h"
#include "protocol/ASKParameter.h"
#include "protocol/CompositionRoot.h"
#include "protocol/SQRLHTTPTransport.h"
#include "protocol/SQRLRequestStep.h"
#include "support/ExceptionOf.h"
#include "support/FixtureIdentity.h"
#include "support/SignedLogin.h"
#include "support/TestServices.h"
#include "support/TestSQRLSite.h"

#include <mutex>
#include <QTest>

using namespace signet;
using testing::exceptionOf;
using testing::FixtureIdentity;
using testing::TestSQRLSite;
using Scenario = TestSQRLSite::Scenario;
using Check = TestSQRLSite::Check;
using Cmd = SQRLClientParameter::Cmd;
using StoreCode = SecureStorage::SecureStoreError::Code;

namespace {

// Unpadded base64url, the form the request fields use.
QString b64(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// What one step produced: a reply or an error, plus the number of model-update notifications it
// posted.
struct StepResult {
    std::optional<SQRLResponse> reply;
    std::exception_ptr error;
    int updates = 0;
};

// Gives the site an account for the identity behind the master and lock keys; returns its idk and
// the account.
std::pair<QString, TestSQRLSite::Account> addAccountFor(TestSQRLSite& site, const QByteArray& masterKey,
                                                        const QByteArray& lockKey) {
    const QString idk = FixtureIdentity::sitePublicKey(masterKey, "127.0.0.1");
    const auto keys = FixtureIdentity::serverUnlockKeys(lockKey);
    // The account stores the suk and vuk derived from the lock key, which is what a site holds
    // after a first login.
    const TestSQRLSite::Account account{keys.first, keys.second};
    site.addAccount(idk, account);
    return {idk, account};
}

} // namespace

class SQRLRequestTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void formBodyWithoutPreviousIdentity();
    void neverUnsigned();
    void missingPreviousKey();
    void ursOnlyWhereItBelongs();
    void newUserLogin();
    void returningUserLogin();
    void previousIdentityLogin();
    void questionAnswerIsSent();
    void transientErrorThenRetry();
    void noiptestReachesSite();
    void stepFailsBeforePosting();

private:
    StepResult step(Cmd command, TransactionStructure& transaction);
    static TransactionStructure transactionFor(const QString& link) {
        return TransactionStructure(link, true);
    }
};

void SQRLRequestTest::initTestCase() {
    // Registers the real services, then swaps in an in-memory keychain backend.
    registerServices(Resolver::mainContainer());
    testing::useService<KeychainBackend>(std::make_shared<InMemoryKeychain>());
    SQRLHTTPTransport::addTrustedCACertificatesForTesting(TestSQRLSite::trustedCACertificatePem());
}

StepResult SQRLRequestTest::step(Cmd command, TransactionStructure& transaction) {
    SQRLHTTPTransport transport;
    transport.useragent = QStringLiteral("Signet tests");
    // A private notification center keeps this step's updates apart from any other observers.
    NotificationCenter center;
    // result, mutex and done are shared pointers, so the callbacks stay valid even if they run
    // after step returns.
    auto result = std::make_shared<StepResult>();
    auto mutex = std::make_shared<std::mutex>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto observation = center.addObserver("AuthenticateModel.updated", [result, mutex](const Notification&) {
        std::lock_guard lock(*mutex);
        ++result->updates;
    });
    // sendSQRLRequest runs inside the Future's setup and resolves it with the site's reply or with
    // an error.
    auto future = Future<SQRLResponse>::make([&](Future<SQRLResponse>::Resolver resolver) {
        sendSQRLRequest(command, resolver, transaction, transport, center);
    });
    future->onSuccess([result, mutex, done](const SQRLResponse& reply) {
        std::lock_guard lock(*mutex);
        result->reply = reply;
        *done = true;
    });
    future->onError([result, mutex, done](const std::exception_ptr& error) {
        std::lock_guard lock(*mutex);
        result->error = error;
        *done = true;
    });
    // QTRY macros return from the enclosing function on failure, which cannot compile in a
    // function returning StepResult. The lambda gives them a void function to return from, so a
    // time-out only records a failure and step carries on.
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(done->load(), 15000);
    }();
    // Copies the result under the lock, since a callback may still be writing it.
    std::lock_guard lock(*mutex);
    return *result;
}

void SQRLRequestTest::formBodyWithoutPreviousIdentity() {
    const FixtureIdentity fixture = FixtureIdentity::make(0);
    QVERIFY(testing::SignedLogin::install(fixture));
    // The link's host is example.com, so idk is derived for that host; no site is contacted.
    const QUrl link("sqrl://example.com/sqrl?nut=abc");
    const TransactionStructure transaction(link.toString(), false);
    SQRLRequest request;
    request.sqrlURL = link;
    request.clientParameter.idk = FixtureIdentity::sitePublicKey(fixture.identityMasterKey, "example.com");
    request.clientParameter.opt = std::vector<SQRLClientParameter::Option>{};
    request.serverParameter.server = b64("sqrl://example.com/sqrl?nut=abc");
    request.sign(transaction, Cmd::query);
    QVERIFY(request.ids);
    // A fixture with no previous identities yields neither pids nor urs.
    QVERIFY(!request.pids && !request.urs);
    // A 64-byte signature in unpadded base64url is 86 characters long.
    QCOMPARE(request.ids->size(), 86);
    const QString body = request.formBody();
    // With no pids or urs, the body holds client, server and ids in that order and ends with '&'.
    QCOMPARE(body, "client=" + request.clientParameter.encodedValue() +
                       "&server=" + request.serverParameter.server + "&ids=" + *request.ids + "&");
    QVERIFY(request.params.isEmpty());
}

void SQRLRequestTest::neverUnsigned() {
    const FixtureIdentity fixture = FixtureIdentity::make(0);
    // Installed with false, the identity cannot give up its master key, so sign throws
    // CannotDeriveIMK.
    QVERIFY(testing::SignedLogin::install(fixture, false));
    const QUrl link("sqrl://example.com/sqrl?nut=abc");
    const TransactionStructure transaction(link.toString(), false);
    SQRLRequest request;
    request.sqrlURL = link;
    request.serverParameter.server = "x";
    try {
        request.sign(transaction, Cmd::query);
        QFAIL("signed without a developed password");
    } catch (const SecureStorage::SecureStoreError& e) {
        QCOMPARE(e.code(), StoreCode::CannotDeriveIMK);
    }
    // Removing the secure storage altogether gives the same error code.
    Client::shared().setSecureStorage(std::nullopt);
    try {
        request.sign(transaction, Cmd::query);
        QFAIL("signed without a key service");
    } catch (const SecureStorage::SecureStoreError& e) {
        QCOMPARE(e.code(), StoreCode::CannotDeriveIMK);
    }
    // Failed signing leaves all three signature fields empty.
    QVERIFY(!request.ids && !request.pids && !request.urs);
}

void SQRLRequestTest::missingPreviousKey() {
    const FixtureIdentity fixture = FixtureIdentity::make(2);
    QVERIFY(testing::SignedLogin::install(fixture));
    const QUrl link("sqrl://example.com/sqrl?nut=abc");
    TransactionStructure transaction(link.toString(), false);
    // Asks for archived identity 3 of 3 while the fixture holds 2 previous keys, so signing fails
    // with CannotDerivePIMK.
    transaction.totalArchivedIdenties = 3;
    transaction.archivedIdentity = 3;
    SQRLRequest request;
    request.sqrlURL = link;
    request.serverParameter.server = "x";
    try {
        request.sign(transaction, Cmd::query);
        QFAIL("signed for a previous identity the block does not hold");
    } catch (const SecureStorage::SecureStoreError& e) {
        QCOMPARE(e.code(), StoreCode::CannotDerivePIMK);
    }
}

void SQRLRequestTest::ursOnlyWhereItBelongs() {
    const QUrl link("sqrl://example.com/sqrl?nut=abc");
    // A reply carrying a 32-byte suk of 0x09 bytes, so that an ident request is able to add urs.
    const QByteArray sukReply =
        "ver=1\r\nnut=n\r\ntif=6\r\nqry=/sqrl?nut=n\r\nsuk=" + b64(QByteArray(32, '\x09')).toLatin1() +
        "\r\n";
    const SQRLResponse reply = SQRLResponse::fromData(sukReply.toBase64(QByteArray::Base64UrlEncoding));

    // With 0 previous identities neither pids nor urs appear. With 2, pids appears for both
    // commands and urs only for ident.
    for (int previous : {0, 2}) {
        const FixtureIdentity fixture = FixtureIdentity::make(previous);
        QVERIFY(testing::SignedLogin::install(fixture));
        TransactionStructure transaction(link.toString(), false);
        transaction.lastResponse = reply;
        for (Cmd command : {Cmd::query, Cmd::ident}) {
            SQRLRequest request;
            request.sqrlURL = link;
            request.serverParameter.server = "x";
            request.sign(transaction, command);
            QVERIFY(request.ids);
            QCOMPARE(request.pids.has_value(), previous > 0);
            QCOMPARE(request.urs.has_value(), previous > 0 && command == Cmd::ident);
        }
        // Without a stashed reply there is no suk, so urs is left out even for ident.
        transaction.lastResponse.reset();
        SQRLRequest request;
        request.sqrlURL = link;
        request.sign(transaction, Cmd::ident);
        QVERIFY(!request.urs);
    }
}

void SQRLRequestTest::newUserLogin() {
    testing::SignedLogin login(0);
    QVERIFY(login.start(Scenario::NewUser));
    const FixtureIdentity& fixture = login.fixture;
    TestSQRLSite& site = login.site;
    const QString link = site.issueLink();
    TransactionStructure transaction = transactionFor(link);

    // The query reply is stashed, so the ident step that follows reuses its nut and server text.
    const StepResult query = step(Cmd::query, transaction);
    QVERIFY(query.reply);
    // Exactly one model update for this step.
    QCOMPARE(query.updates, 1);
    QCOMPARE(query.reply->tif, TIF(0x004));
    transaction.stash(*query.reply);
    const StepResult ident = step(Cmd::ident, transaction);
    QVERIFY(ident.reply);
    QCOMPARE(ident.reply->tif, TIF(0x005));
    QCOMPARE(ident.reply->url, std::optional(site.successURL()));

    const auto seen = site.requests();
    QCOMPARE(seen.size(), std::size_t(2));
    const QString idk = FixtureIdentity::sitePublicKey(fixture.identityMasterKey, "127.0.0.1");
    for (const auto& request : seen) {
        // Both requests carry a nut the site still had outstanding, a server field matching what
        // it sent, and a valid ids.
        QVERIFY(request.nutOutstanding);
        QVERIFY(request.serverMatches);
        QCOMPARE(request.ids, Check::Valid);
        QCOMPARE(request.pids, Check::Absent);
        QCOMPARE(request.urs, Check::Absent);
        QCOMPARE(request.client.value("idk"), idk);
        QCOMPARE(request.formOrder, (QStringList{"client", "server", "ids"}));
        QVERIFY(request.body.endsWith('&'));
    }
    // The first server field is the link itself; the second is the site's previous reply body,
    // unchanged.
    QCOMPARE(seen[0].serverText, link.toUtf8());
    QCOMPARE(seen[0].clientOrder, (QStringList{"ver", "cmd", "idk"}));
    QCOMPARE(seen[0].clientText, ("ver=1\r\ncmd=query\r\nidk=" + idk + "\r\n").toUtf8());
    QCOMPARE(seen[1].form.value("server").toLatin1(), seen[0].replyBody);
    // A new user's ident adds suk and vuk, which the site stores as the new account.
    QCOMPARE(seen[1].clientOrder, (QStringList{"ver", "cmd", "idk", "suk", "vuk"}));
    const auto account = site.account(idk);
    QVERIFY(account);
    QCOMPARE(b64(account->suk), seen[1].client.value("suk"));
    QCOMPARE(b64(account->vuk), seen[1].client.value("vuk"));
}

void SQRLRequestTest::returningUserLogin() {
    testing::SignedLogin login(0);
    QVERIFY(login.start(Scenario::ReturningUser));
    const FixtureIdentity& fixture = login.fixture;
    TestSQRLSite& site = login.site;
    const auto [idk, account] = addAccountFor(site, fixture.identityMasterKey, fixture.identityLockKey);
    TransactionStructure transaction = transactionFor(site.issueLink());

    const StepResult query = step(Cmd::query, transaction);
    QVERIFY(query.reply);
    QCOMPARE(query.reply->tif, TIF(0x005));
    transaction.stash(*query.reply);
    const StepResult ident = step(Cmd::ident, transaction);
    QVERIFY(ident.reply);
    QCOMPARE(ident.reply->tif, TIF(0x005));
    const auto seen = site.requests();
    QCOMPARE(seen.size(), std::size_t(2));
    QCOMPARE(seen[1].client.value("cmd"), QStringLiteral("ident"));
    // A known user's ident sends no new keys, and the stored suk stays the same.
    QVERIFY(!seen[1].client.contains("suk") && !seen[1].client.contains("vuk"));
    QVERIFY(seen[1].serverMatches);
    QCOMPARE(seen[1].ids, Check::Valid);
    QCOMPARE(site.account(idk)->suk, account.suk);
}

void SQRLRequestTest::previousIdentityLogin() {
    testing::SignedLogin login(2);
    QVERIFY(login.start(Scenario::PreviousIdentityKnown));
    const FixtureIdentity& fixture = login.fixture;
    TestSQRLSite& site = login.site;
    // The account is keyed by the idk of previous identity 1, which becomes the pidk the client
    // sends.
    const auto [pidk, account] =
        addAccountFor(site, fixture.previousMasterKey(1), fixture.previousLockKey(1));
    const QString idk = FixtureIdentity::sitePublicKey(fixture.identityMasterKey, "127.0.0.1");
    TransactionStructure transaction = transactionFor(site.issueLink());
    // The transaction counts two archived identities from the installed fixture.
    QCOMPARE(transaction.totalArchivedIdenties, 2);

    const StepResult query = step(Cmd::query, transaction);
    QVERIFY(query.reply);
    QCOMPARE(query.reply->tif, TIF(0x006));
    // The site hands back the stored suk, so the ident that follows can carry a valid urs.
    QCOMPARE(query.reply->suk, std::optional(b64(account.suk)));
    transaction.stash(*query.reply);
    const StepResult ident = step(Cmd::ident, transaction);
    QVERIFY(ident.reply);
    QCOMPARE(ident.reply->tif, TIF(0x005));

    const auto seen = site.requests();
    QCOMPARE(seen.size(), std::size_t(2));
    QCOMPARE(seen[0].client.value("pidk"), pidk);
    QCOMPARE(seen[0].pids, Check::Valid);
    QCOMPARE(seen[0].urs, Check::Absent);
    QCOMPARE(seen[1].pids, Check::Valid);
    QCOMPARE(seen[1].urs, Check::Valid);
    QCOMPARE(seen[1].formOrder, (QStringList{"client", "server", "ids", "pids", "urs"}));
    QCOMPARE(seen[1].clientOrder, (QStringList{"ver", "cmd", "idk", "pidk", "suk", "vuk"}));
    // After the ident, the site holds the account under the current idk and no longer under pidk.
    QVERIFY(!site.account(pidk));
    QVERIFY(site.account(idk));
}

void SQRLRequestTest::questionAnswerIsSent() {
    testing::SignedLogin login(0);
    QVERIFY(login.start(Scenario::QuestionWithTwoButtons));
    const FixtureIdentity& fixture = login.fixture;
    TestSQRLSite& site = login.site;
    addAccountFor(site, fixture.identityMasterKey, fixture.identityLockKey);
    TransactionStructure transaction = transactionFor(site.issueLink());

    const StepResult query = step(Cmd::query, transaction);
    QVERIFY(query.reply && query.reply->ask);
    const ASKParameter ask(*query.reply->ask);
    // The ask parses into three entries: the question text first, then the Yes and No buttons.
    QCOMPARE(ask.buttons().size(), std::size_t(3));
    QCOMPARE(ask.buttons()[0].message, TestSQRLSite::askParts()[0]);
    QCOMPARE(ask.buttons()[1].message, QStringLiteral("Yes"));
    QCOMPARE(ask.buttons()[1].url, std::optional(QUrl("https://127.0.0.1/terms")));
    QCOMPARE(ask.buttons()[2].message, QStringLiteral("No"));
    transaction.stash(*query.reply);
    // Choosing button one makes the ident carry btn=1.
    transaction.selectedButton = SQRLClientParameter::Btn::one;
    const StepResult ident = step(Cmd::ident, transaction);
    QVERIFY(ident.reply);
    const auto seen = site.requests();
    QCOMPARE(seen[1].client.value("btn"), QStringLiteral("1"));
    QCOMPARE(seen[1].ids, Check::Valid);
}

void SQRLRequestTest::transientErrorThenRetry() {
    testing::SignedLogin login(0);
    QVERIFY(login.start(Scenario::TransientErrorThenSuccess));
    TestSQRLSite& site = login.site;
    TransactionStructure transaction = transactionFor(site.issueLink());
    const StepResult first = step(Cmd::query, transaction);
    QVERIFY(first.reply);
    // The first reply is stashed, so the retry takes its nut and server text from it.
    QCOMPARE(first.reply->tif, TIF(0x064));
    transaction.stash(*first.reply);
    const StepResult second = step(Cmd::query, transaction);
    QVERIFY(second.reply);
    QCOMPARE(second.reply->tif, TIF(0x004));
    const auto seen = site.requests();
    QCOMPARE(seen.size(), std::size_t(2));
    // The retry uses the nut from the first reply, not the one from the link.
    QCOMPARE(seen[1].nut, first.reply->nut);
    QVERIFY(seen[1].serverMatches);
}

void SQRLRequestTest::noiptestReachesSite() {
    const FixtureIdentity fixture = FixtureIdentity::make(0);
    QVERIFY(testing::SignedLogin::install(fixture));
    // Runs once with protection on and once with it off, against a site that reports an IP
    // mismatch.
    for (bool mitmProtection : {true, false}) {
        TestSQRLSite site;
        QVERIFY(site.start());
        site.setScenario(Scenario::IPMismatch);
        TransactionStructure transaction = transactionFor(site.issueLink());
        transaction.userRequestedMITMProtection = mitmProtection;
        const StepResult query = step(Cmd::query, transaction);
        QVERIFY(query.reply);
        QVERIFY(!query.reply->tif.contains(TIF::SQRL_IP_MATCHED));
        transaction.stash(*query.reply);
        const StepResult ident = step(Cmd::ident, transaction);
        QVERIFY(ident.reply);
        // With protection on, the ident fails and no opt value is sent. With it off, opt=noiptest
        // is sent and the ident succeeds.
        QCOMPARE(ident.reply->tif.contains(TIF::SQRL_CMD_FAIL), mitmProtection);
        QCOMPARE(site.requests()[1].client.value("opt"),
                 mitmProtection ? QString() : QStringLiteral("noiptest"));
    }
}

void SQRLRequestTest::stepFailsBeforePosting() {
    testing::SignedLogin login(0);
    QVERIFY(login.start());
    TestSQRLSite& site = login.site;

    TransactionStructure empty = transactionFor(site.issueLink());
    // An empty nut pile leaves no URL to post to, so the step fails with UnableToGetSQRLURL,
    // though it still posts one update.
    empty.nutPile.clear();
    StepResult result = step(Cmd::query, empty);
    QCOMPARE(result.updates, 1);
    QCOMPARE(exceptionOf<TransactionStructure::Errors>(result.error).value().code(),
             TransactionStructure::Errors::Code::UnableToGetSQRLURL);

    // A link with no host fails as well.
    TransactionStructure noHost(QStringLiteral("sqrl:?nut=abc"), true);
    result = step(Cmd::query, noHost);
    QVERIFY(result.error);

    // An empty secure storage cannot derive the idk, so the step fails with CannnotDeriveIDK.
    Client::shared().setSecureStorage(SecureStorage{});
    TransactionStructure locked = transactionFor(site.issueLink());
    result = step(Cmd::query, locked);
    QCOMPARE(exceptionOf<SecureStorage::SecureStoreError>(result.error).value().code(),
             StoreCode::CannnotDeriveIDK);
    // None of the three failures reached the site.
    QVERIFY(site.requests().empty());
}

QTEST_GUILESS_MAIN(SQRLRequestTest)
#include "SQRLRequestTest.moc"
