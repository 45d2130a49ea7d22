/*
 * Drives AuthenticateModel end to end against TestSQRLSite, a local site whose Scenario sets its
 * replies, while RecordingScreen logs each delegate call. initTestCase registers the services once
 * and installs an in-memory keychain, a scripted user presence and the site's CA certificate. init
 * gives each test a fresh site and screen. A typical test installs a fixture identity, builds a
 * model from a link the site issued, starts it, and polls until Complete or Error. It then checks
 * the screen calls and the site's recorded requests. Other tests call the response parsers
 * directly or fetch the loopback path as a browser would.
 */
#include "protocol/AuthenticateModel.h"
#include "identity/EnScrypt.h"
#include "keeping/Client.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/Logger.h"
#include "platform/runtime/NotificationCenter.h"
#include "protocol/AuthenticateModelError.h"
#include "protocol/CompositionRoot.h"
#include "protocol/SQRLHTTPError.h"
#include "protocol/SQRLHTTPTransport.h"
#include "protocol/SQRLWebserver.h"
#include "shared/LocalizedTexts.h"
#include "support/FixtureIdentity.h"
#include "support/LoopbackFetch.h"
#include "support/MainQueue.h"
#include "support/SignedLogin.h"
#include "support/TestServices.h"
#include "support/TestSQRLSite.h"

#include <QTest>

using namespace signet;
using testing::FixtureIdentity;
using testing::TestSQRLSite;
using Scenario = TestSQRLSite::Scenario;
using Check = TestSQRLSite::Check;
using Kind = TransactionState::Kind;

// Registers Scenario so that QTest can use it as a data column type in loginErrors_data.
Q_DECLARE_METATYPE(TestSQRLSite::Scenario)

namespace {

// The text typed in the password-check tests. questionAnsweredWithEachButton reseals the
// identity's block with a key developed from this text.
const QString password = QStringLiteral("correct horse battery staple");

// The error's type and case, as one text.
QString errorName(const std::exception_ptr& error) {
    // A null pointer skips the rethrow and yields "none". Otherwise the first matching catch names
    // the error, for example "AuthenticateModelError.MaxRetries". SQRLHTTPError is reduced to
    // UnsupportedHTTPResponse or "other", and any other std::exception gives its what() text.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AuthenticateModelError& e) {
        return "AuthenticateModelError." + AuthenticateModelError::caseName(e.code());
    } catch (const SQRLResponseError& e) {
        return "SQRLResponseError." + SQRLResponseError::caseName(e.code());
    } catch (const SQRLHTTPError& e) {
        return e.code() == SQRLHTTPError::Code::UnsupportedHTTPResponse
                   ? "SQRLHTTPError.UnsupportedHTTPResponse"
                   : "SQRLHTTPError.other";
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("none");
}

// The sign-in screen's side, recorded.
class RecordingScreen final : public AuthenticateModelDelegateProtocol {
public:
    // The arguments of one authenticationDidFinish call; either may be empty.
    struct Finish {
        std::optional<QUrl> url;
        std::optional<Browser> browser;
    };

    // The names of delegate calls in order. Tests compare the whole list, so any extra or missing
    // call fails them.
    QStringList calls;
    std::vector<std::vector<ASKParameter::ASKButton>> asks;
    // Holds only the most recent error; showError and showUnhandledError both overwrite it.
    std::exception_ptr error;
    std::vector<Finish> finishes;
    // Runs after each presentAsk has been recorded, so a test can answer the question from inside
    // the callback.
    std::function<void()> onAsk;

    void presentAsk(const std::vector<ASKParameter::ASKButton>& buttons) override {
        calls << "presentAsk";
        asks.push_back(buttons);
        if (onAsk)
            onAsk();
    }
    void showError(const std::exception_ptr& e) override {
        calls << "showError";
        error = e;
    }
    void showUnhandledError(const std::exception_ptr& e) override {
        calls << "showUnhandledError";
        error = e;
    }
    void showStaleNut() override { calls << "showStaleNut"; }
    void showNotAssociated() override { calls << "showNotAssociated"; }
    void authenticationDidFinish(const std::optional<QUrl>& url,
                                 const std::optional<Browser>& browser) override {
        calls << "authenticationDidFinish";
        finishes.push_back({url, browser});
    }
    void updateViewFromModel() override { calls << "updateViewFromModel"; }
};

// Complete and Error are the end states the tests wait for; any other kind means the login is
// still running.
bool finished(const AuthenticateModel& model) {
    const Kind kind = model.state().kind();
    return kind == Kind::Complete || kind == Kind::Error;
}

// The developed password held in Client's secure storage, or nothing when no storage is set. Tests
// use it to check that a login or a teardown drops the password.
std::optional<ed25519key> heldPassword() {
    const auto storage = Client::shared().secureStorage();
    return storage ? storage->developedPassword : std::nullopt;
}

// Links of the test site name its host only.
QString siteKey(const TestSQRLSite&) {
    return QStringLiteral("127.0.0.1");
}

} // namespace

class AuthenticateModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void freshModelWaitsInIdle();
    void illegalTransitionsAreRefused();
    void newUserRegistersWithTheSite();
    void returningUser();
    void previousIdentityIsTried();
    void transientErrorThenSuccess();
    void thirdRetryEndsTheLogin();
    void identIsRetriedToTheNewNut();
    void loginErrors_data();
    void loginErrors();
    void ipMismatchWithoutMITMProtection();
    void questionAnsweredWithEachButton_data();
    void questionAnsweredWithEachButton();
    void checkPasswordRefusals();
    void commandFailureNoRuleExplains();
    void onlyWebSuccessAddresses_data();
    void onlyWebSuccessAddresses();
    void browserIsSentToTheSuccessPage();
    void linkAsTheSiteWroteIt_data();
    void linkAsTheSiteWroteIt();
    void waitingBrowserAndUnusableSuccessAddress();
    void browserRequestsGetOneAnswer();
    void teardownAnswersAndForgets();

private:
    void install(const FixtureIdentity& fixture, bool unlocked = true);
    std::shared_ptr<AuthenticateModel> makeModel(const QString& link, bool sameDevice = true);
    std::vector<TestSQRLSite::RecordedRequest> requestsFor(const QString& command) const;

    // Created in init and destroyed in cleanup, so no test sees another test's accounts, scenario
    // or recorded requests.
    std::unique_ptr<TestSQRLSite> site;
    std::shared_ptr<RecordingScreen> screen;
    // The notification center every model is given; freshModelWaitsInIdle observes it for update
    // posts.
    NotificationCenter center;
};

void AuthenticateModelTest::initTestCase() {
    registerServices(Resolver::mainContainer());
    // Replaces the keychain and user presence after registerServices, so the resolver hands out
    // these test versions instead.
    testing::useService<KeychainBackend>(std::make_shared<InMemoryKeychain>());
    testing::useService<UserPresence>(std::make_shared<ScriptedUserPresence>(false));
    // Adds the site's CA certificate to those the transport trusts, before any test connects to
    // the site.
    SQRLHTTPTransport::addTrustedCACertificatesForTesting(TestSQRLSite::trustedCACertificatePem());
}

void AuthenticateModelTest::init() {
    site = std::make_unique<TestSQRLSite>();
    QVERIFY(site->start());
    screen = std::make_shared<RecordingScreen>();
}

void AuthenticateModelTest::cleanup() {
    site.reset();
    screen.reset();
    // Let queued work of models that are gone run out.
    QVERIFY(testing::drainMainQueue());
}

void AuthenticateModelTest::install(const FixtureIdentity& fixture, bool unlocked) {
    // On failure, QVERIFY returns only from this helper, so the calling test carries on after a
    // failed install.
    QVERIFY(testing::SignedLogin::install(fixture, unlocked));
}

std::shared_ptr<AuthenticateModel> AuthenticateModelTest::makeModel(const QString& link, bool sameDevice) {
    // As the link entry does: the text is checked, then handed on as received.
    if (!sqrlURLComponents(link))
        return nullptr;
    // If sqrlURLComponents rejects the link, the caller gets nullptr. linkAsTheSiteWroteIt checks
    // for that; the other tests assume a valid link.
    return AuthenticateModel::make(TransactionStructure(link, sameDevice), center, screen);
}

// Keeps the site's recorded requests whose client cmd equals the given command, in the order the
// site recorded them.
std::vector<TestSQRLSite::RecordedRequest> AuthenticateModelTest::requestsFor(const QString& command) const {
    std::vector<TestSQRLSite::RecordedRequest> matching;
    for (const auto& request : site->requests()) {
        if (request.client.value("cmd") == command)
            matching.push_back(request);
    }
    return matching;
}

void AuthenticateModelTest::freshModelWaitsInIdle() {
    install(FixtureIdentity::make());
    int updates = 0;
    auto observation =
        center.addObserver("AuthenticateModel.updated", [&](const Notification&) { ++updates; });
    // The capture starts before the model exists, so an Init to Idle transition log would be
    // caught if it were written.
    LogCapture capture;
    auto model = makeModel(site->issueLink());
    QCOMPARE(model->state().kind(), Kind::Idle);
    // Even after queued work has run, a fresh model posts no update, logs no transition, sends no
    // request and calls no delegate method.
    QVERIFY(testing::drainMainQueue());
    QCOMPARE(updates, 0);
    QVERIFY(!capture.contains("SQRL Transaction State Machine Transitioned From: Init To: Idle"));
    QVERIFY(site->requests().empty());
    QVERIFY(screen->calls.isEmpty());
    const auto* transport = dynamic_cast<const SQRLHTTPTransport*>(&model->transport());
    QVERIFY(transport);
    // The model's transport must be the HTTP one, and its user agent must carry the expected
    // prefix.
    QVERIFY(transport->useragent.startsWith("Signet"));
    QVERIFY(!model->working());
}

void AuthenticateModelTest::illegalTransitionsAreRefused() {
    install(FixtureIdentity::make());
    auto model = makeModel(site->issueLink());
    LogCapture capture;
    // Complete is accepted only after Continue.
    model->transactionStruct().operationQueue.clear();
    model->startNextOperation();
    QCOMPARE(model->state().kind(), Kind::Idle);
    QVERIFY(capture.contains("Attempted illegal State transition From: Idle To: Complete"));
    QVERIFY(screen->finishes.empty());

    // After an error only an error is accepted, and it runs its entry action again.
    model->didTransition(TransactionState(Kind::Idle), TransactionState(Kind::Idle));
    TransactionState error = TransactionState::error(
        std::make_exception_ptr(AuthenticateModelError(AuthenticateModelError::Code::MaxRetries)));
    // shouldTransition is the transition rule itself, checked here without going through a model.
    QVERIFY(shouldTransition(error, TransactionState(Kind::Query)).kind() ==
            TransitionVerdict<TransactionState>::Kind::Refuse);
    QVERIFY(shouldTransition(error, error).kind() == TransitionVerdict<TransactionState>::Kind::Accept);
    QVERIFY(shouldTransition(TransactionState(Kind::Retry), TransactionState(Kind::Ident)).kind() ==
            TransitionVerdict<TransactionState>::Kind::Accept);
    // None of these four kinds may follow Query.
    for (Kind never : {Kind::Init, Kind::Enable, Kind::Disable, Kind::Remove})
        QVERIFY(shouldTransition(TransactionState(Kind::Query), TransactionState(never)).kind() ==
                TransitionVerdict<TransactionState>::Kind::Refuse);
}

void AuthenticateModelTest::newUserRegistersWithTheSite() {
    const FixtureIdentity fixture = FixtureIdentity::make();
    install(fixture);
    site->setScenario(Scenario::NewUser);
    auto model = makeModel(site->issueLink());
    model->startNextOperation();
    QTRY_VERIFY_WITH_TIMEOUT(finished(*model), 20000);
    QCOMPARE(model->state().kind(), Kind::Complete);
    // For an identity the site does not know, the screen first hears showNotAssociated. The login
    // then finishes with neither URL nor browser, because no browser was waiting.
    QCOMPARE(screen->calls, QStringList({"showNotAssociated", "authenticationDidFinish"}));
    QVERIFY(!screen->finishes.front().url && !screen->finishes.front().browser);

    const auto idents = requestsFor("ident");
    // A single ident registers the identity, carrying suk and vuk. Afterwards the site holds an
    // account under the key derived from the master key and host.
    QCOMPARE(idents.size(), std::size_t(1));
    QCOMPARE(idents.front().ids, Check::Valid);
    QVERIFY(idents.front().client.contains("suk") && idents.front().client.contains("vuk"));
    const QString idk = FixtureIdentity::sitePublicKey(fixture.identityMasterKey, siteKey(*site));
    QVERIFY(site->account(idk).has_value());
    // The developed password is not kept past the login.
    QVERIFY(!heldPassword());
    // The success address landed on the last nut.
    QCOMPARE(model->transactionStruct().lastSuccessURL(), std::optional(QUrl(site->successURL())));
}

void AuthenticateModelTest::returningUser() {
    const FixtureIdentity fixture = FixtureIdentity::make();
    install(fixture);
    site->setScenario(Scenario::ReturningUser);
    const QString idk = FixtureIdentity::sitePublicKey(fixture.identityMasterKey, siteKey(*site));
    const auto [suk, vuk] = FixtureIdentity::serverUnlockKeys(fixture.identityLockKey);
    site->addAccount(idk, {suk, vuk});
    auto model = makeModel(site->issueLink());
    model->startNextOperation();
    QTRY_VERIFY_WITH_TIMEOUT(finished(*model), 20000);
    QCOMPARE(model->state().kind(), Kind::Complete);
    // For a known identity the screen hears only the finish.
    QCOMPARE(screen->calls, QStringList({"authenticationDidFinish"}));
    const auto requests = site->requests();
    // Exactly two requests reach the site, a query and then the ident. The ident carries no suk
    // and its server value matches what the site sent.
    QCOMPARE(requests.size(), std::size_t(2));
    QCOMPARE(requests[0].tif, std::optional<quint64>(0x005));
    QVERIFY(!requests[1].client.contains("suk"));
    QVERIFY(requests[1].serverMatches);
    // Every queued operation has been consumed by the end of the login.
    QCOMPARE(model->transactionStruct().operationQueue.size(), std::size_t(0));
}

void AuthenticateModelTest::previousIdentityIsTried() {
    const FixtureIdentity fixture = FixtureIdentity::make(2);
    install(fixture);
    site->setScenario(Scenario::PreviousIdentityKnown);
    // The site knows the second previous identity.
    const QString previousIdk = FixtureIdentity::sitePublicKey(fixture.previousMasterKey(2), siteKey(*site));
    const auto [suk, vuk] = FixtureIdentity::serverUnlockKeys(fixture.previousLockKey(2));
    site->addAccount(previousIdk, {suk, vuk});
    auto model = makeModel(site->issueLink());
    model->startNextOperation();
    QTRY_VERIFY_WITH_TIMEOUT(finished(*model), 20000);
    QCOMPARE(model->state().kind(), Kind::Complete);

    const auto queries = requestsFor("query");
    // The first query uses the current identity. The second names the previous identity's site key
    // as pidk.
    QCOMPARE(queries.size(), std::size_t(2));
    QCOMPARE(queries[0].pids, Check::Valid);
    QCOMPARE(queries[1].client.value("pidk"), previousIdk);
    QCOMPARE(queries[1].tif, std::optional<quint64>(0x006));
    const auto idents = requestsFor("ident");
    // One ident proves both the previous identity (pids) and the unlock (urs). archivedIdentity
    // records which previous identity the site knew: 2 here.
    QCOMPARE(idents.size(), std::size_t(1));
    QCOMPARE(idents[0].pids, Check::Valid);
    QCOMPARE(idents[0].urs, Check::Valid);
    QCOMPARE(model->transactionStruct().archivedIdentity, 2);
    // The account moved to the current identity.
    QVERIFY(!site->account(previousIdk));
    QVERIFY(site->account(FixtureIdentity::sitePublicKey(fixture.identityMasterKey, siteKey(*site))));
}

void AuthenticateModelTest::transientErrorThenSuccess() {
    install(FixtureIdentity::make());
    site->setScenario(Scenario::TransientErrorThenSuccess);
    LogCapture capture;
    auto model = makeModel(site->issueLink());
    model->startNextOperation();
    QTRY_VERIFY_WITH_TIMEOUT(finished(*model), 20000);
    QCOMPARE(model->state().kind(), Kind::Complete);
    // The logged retry count starts at 1 for the first retry.
    QVERIFY(capture.contains("Starting Query Retry: 1"));
    QCOMPARE(requestsFor("query").size(), std::size_t(2));
    // The retry went to the nut of the failed reply.
    QVERIFY(requestsFor("query")[1].nutOutstanding);
    QCOMPARE(model->transactionStruct().retries, 0);
}

void AuthenticateModelTest::thirdRetryEndsTheLogin() {
    install(FixtureIdentity::make());
    site->setScenario(Scenario::AlternatingTransientErrors);
    LogCapture capture;
    auto model = makeModel(site->issueLink());
    model->startNextOperation();
    QTRY_VERIFY_WITH_TIMEOUT(finished(*model), 20000);
    QCOMPARE(errorName(model->state().errorValue()), QStringLiteral("AuthenticateModelError.MaxRetries"));
    // Three queries go out in all, the original and two retries logged as 1 and 2. The next
    // failure ends the login with MaxRetries and a single showUnhandledError.
    QVERIFY(capture.contains("Starting Query Retry: 2"));
    QVERIFY(capture.contains("Max Query Retries Exceeded"));
    QCOMPARE(requestsFor("query").size(), std::size_t(3));
    QCOMPARE(screen->calls, QStringList({"showUnhandledError"}));
}

void AuthenticateModelTest::identIsRetriedToTheNewNut() {
    install(FixtureIdentity::make());
    site->setScenario(Scenario::TransientErrorOnFirstIdent);
    auto model = makeModel(site->issueLink());
    model->startNextOperation();
    QTRY_VERIFY_WITH_TIMEOUT(finished(*model), 20000);
    QCOMPARE(model->state().kind(), Kind::Complete);
    const auto idents = requestsFor("ident");
    QCOMPARE(idents.size(), std::size_t(2));
    // The second ident goes to the nut the site still has outstanding, with a matching server
    // value and valid ids. The success URL is still recorded.
    QVERIFY(idents[1].nutOutstanding && idents[1].serverMatches);
    QCOMPARE(idents[1].ids, Check::Valid);
    QCOMPARE(model->transactionStruct().lastSuccessURL(), std::optional(QUrl(site->successURL())));
}

void AuthenticateModelTest::loginErrors_data() {
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<QString>("call");
    // Each row gives the scenario, the single delegate call expected, and the name errorName must
    // produce.
    QTest::addColumn<QString>("error");
    QTest::newRow("stale nut") << Scenario::StaleNut << "showStaleNut"
                               << "AuthenticateModelError.StaleNut";
    QTest::newRow("superseded") << Scenario::SupersededIdentity << "showUnhandledError"
                                << "AuthenticateModelError.SupersededIdentity";
    QTest::newRow("IP mismatch") << Scenario::IPMismatch << "showError"
                                 << "AuthenticateModelError.ClientAndBrowserIPMissmatch";
    QTest::newRow("HTTP error") << Scenario::HTTPError << "showUnhandledError"
                                << "SQRLHTTPError.UnsupportedHTTPResponse";
    // Every reply scenario ends in showUnhandledError with the SQRLResponseError of its paired
    // name. Two scenarios share NotaUTF8String, so each row name adds the scenario number to stay
    // unique.
    const std::pair<Scenario, const char*> replies[] = {
        {Scenario::ReplyZeroLength, "ZeroLength"},
        {Scenario::ReplyTooLong, "TooLong"},
        {Scenario::ReplyNotUTF8, "NotaUTF8String"},
        {Scenario::ReplyNotBase64URL, "NotBase64URLEncoded"},
        {Scenario::ReplyDecodedNotUTF8, "NotaUTF8String"},
        {Scenario::ReplyMissingVer, "MissingVerParameter"},
        {Scenario::ReplyMissingNut, "MissingNutParameter"},
        {Scenario::ReplyMissingTIF, "MissingTIFParameter"},
        {Scenario::ReplyMissingQry, "MissingQryParameter"},
        {Scenario::ReplyBadIDAssociation, "BadIDAssociation"},
        {Scenario::ReplyFunctionNotSupported, "UsedFunctionNotSupportedByServer"},
        {Scenario::ReplyHardError, "HardError"},
    };
    for (const auto& [scenario, name] : replies)
        QTest::addRow("%s %d", name, int(scenario))
            << scenario << "showUnhandledError" << QStringLiteral("SQRLResponseError.") + name;
}

void AuthenticateModelTest::loginErrors() {
    QFETCH(Scenario, scenario);
    QFETCH(QString, call);
    QFETCH(QString, error);
    const FixtureIdentity fixture = FixtureIdentity::make();
    install(fixture);
    site->setScenario(scenario);
    // Only the IP-mismatch row registers the identity with the site first, as
    // ipMismatchWithoutMITMProtection does.
    if (scenario == Scenario::IPMismatch) {
        const auto [suk, vuk] = FixtureIdentity::serverUnlockKeys(fixture.identityLockKey);
        site->addAccount(FixtureIdentity::sitePublicKey(fixture.identityMasterKey, siteKey(*site)),
                         {suk, vuk});
    }
    auto model = makeModel(site->issueLink());
    model->startNextOperation();
    QTRY_VERIFY_WITH_TIMEOUT(finished(*model), 20000);
    QCOMPARE(model->state().kind(), Kind::Error);
    QCOMPARE(screen->calls, QStringList({call}));
    // showStaleNut passes no error to the screen, so for that row the name is read from the
    // model's error state instead.
    if (call != "showStaleNut")
        QCOMPARE(errorName(screen->error), error);
    else
        QCOMPARE(errorName(model->state().errorValue()), error);
    // After an error no developed password is held and no finish was reported.
    QVERIFY(!heldPassword());
    QVERIFY(screen->finishes.empty());
    // Nothing is sent after the error: once the work queued so far has run, nothing holds the
    // model any more (a request in flight, or work queued to send one, would), so it goes here.
    const std::size_t sent = site->requests().size();
    QVERIFY(testing::drainMainQueue());
    const std::weak_ptr<AuthenticateModel> held = model;
    model.reset();
    QVERIFY(held.expired());
    QCOMPARE(site->requests().size(), sent);
}

void AuthenticateModelTest::ipMismatchWithoutMITMProtection() {
    const FixtureIdentity fixture = FixtureIdentity::make();
    install(fixture);
    site->setScenario(Scenario::IPMismatch);
    const auto [suk, vuk] = FixtureIdentity::serverUnlockKeys(fixture.identityLockKey);
    site->addAccount(FixtureIdentity::sitePublicKey(fixture.identityMasterKey, siteKey(*site)), {suk, vuk});
    auto model = makeModel(site->issueLink());
    // With MITM protection switched off before the start, the IP mismatch no longer ends the
    // login, and the ident sends opt=noiptest.
    model->transactionStruct().userRequestedMITMProtection = false;
    model->startNextOperation();
    QTRY_VERIFY_WITH_TIMEOUT(finished(*model), 20000);
    QCOMPARE(model->state().kind(), Kind::Complete);
    const auto idents = requestsFor("ident");
    QCOMPARE(idents.size(), std::size_t(1));
    QCOMPARE(idents[0].client.value("opt"), QStringLiteral("noiptest"));
}

void AuthenticateModelTest::questionAnsweredWithEachButton_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("first answer") << 1;
    QTest::newRow("second answer") << 2;
}

void AuthenticateModelTest::questionAnsweredWithEachButton() {
    QFETCH(int, button);
    // An identity whose password block opens with a password, and no biometric record: the
    // password check unlocks the login and resumes it after the answer.
    FixtureIdentity fixture = FixtureIdentity::make();
    S4Identity identity = fixture.identity();
    S4Type1Record& block = *identity.type1Record;
    // The block is opened with the fixture's developed password. It is then resealed with a key
    // EnScrypt develops from the test password in one iteration.
    QVERIFY(block.decryptInPlace(ByteView(fixture.developedPassword)));
    const auto developed =
        EnScrypt::forIterations(1, SecureBytes::fromUtf8(password), block.scryptRandomSalt.bytes(),
                                EnScrypt::defaultN, EnScrypt::defaultR, EnScrypt::defaultP);
    QVERIFY(developed);
    QVERIFY(block.seal(*developed));
    QVERIFY(Client::shared().save(identity));
    // Setting an empty SecureStorage leaves no developed password held, so the first unlockThenGo
    // has to supply one.
    Client::shared().setSecureStorage(SecureStorage{});
    const auto [suk, vuk] = FixtureIdentity::serverUnlockKeys(fixture.identityLockKey);
    site->addAccount(FixtureIdentity::sitePublicKey(fixture.identityMasterKey, siteKey(*site)), {suk, vuk});
    site->setScenario(Scenario::QuestionWithTwoButtons);

    auto model = makeModel(site->issueLink());
    std::weak_ptr<AuthenticateModel> weak = model;
    // Holds the model only weakly, so neither this lambda nor the future's callback keeps it
    // alive. Once checkPassword reports success, it resumes the login with startNextOperation. It
    // runs once to begin and again from onAsk after the answer is chosen.
    const auto unlockThenGo = [weak] {
        const auto target = weak.lock();
        QVERIFY(target);
        auto check = Future<bool>::make([&](const Future<bool>::Resolver& resolver) {
            target->checkPassword(resolver, SecureBytes::fromUtf8(password), nullptr);
        });
        check->onSuccess([weak](const bool& ok) {
            QVERIFY(ok);
            if (const auto m = weak.lock())
                m->startNextOperation();
        });
    };
    // When the question arrives, the password must already be dropped. The answer is chosen by
    // putting the row's button number into selectedButton, then the identity is unlocked again and
    // the login resumes.
    screen->onAsk = [&, unlockThenGo] {
        QVERIFY(!heldPassword());
        model->transactionStruct().selectedButton = btnFromString(QString::number(button));
        unlockThenGo();
    };
    unlockThenGo();
    QTRY_VERIFY_WITH_TIMEOUT(finished(*model), 30000);
    QCOMPARE(model->state().kind(), Kind::Complete);
    QCOMPARE(screen->calls, QStringList({"presentAsk", "authenticationDidFinish"}));
    QCOMPARE(screen->asks.size(), std::size_t(1));
    const auto& entries = screen->asks.front();
    // Three entries: the question followed by two buttons, of which only Yes carries a URL.
    QCOMPARE(entries.size(), std::size_t(3));
    QCOMPARE(entries[0].message, TestSQRLSite::askParts()[0]);
    QCOMPARE(entries[1].message, QStringLiteral("Yes"));
    QCOMPARE(entries[1].url, std::optional(QUrl("https://127.0.0.1/terms")));
    QCOMPARE(entries[2].message, QStringLiteral("No"));

    const auto idents = requestsFor("ident");
    QCOMPARE(idents.size(), std::size_t(1));
    // The single ident sends the chosen number as btn, and selectedButton is cleared after use.
    QCOMPARE(idents[0].client.value("btn"), QString::number(button));
    QCOMPARE(idents[0].ids, Check::Valid);
    QVERIFY(!model->transactionStruct().selectedButton);
    QVERIFY(!model->working());
}

void AuthenticateModelTest::checkPasswordRefusals() {
    // Installs the identity locked, so each check has to work from the typed text alone.
    install(FixtureIdentity::make(), false);
    auto model = makeModel(site->issueLink());
    const auto check = [&](std::optional<QString> typed) {
        std::optional<bool> outcome;
        auto future = Future<bool>::make([&](const Future<bool>::Resolver& resolver) {
            model->checkPassword(
                resolver, typed ? std::optional(SecureBytes::fromUtf8(*typed)) : std::nullopt, nullptr);
        });
        future->onSuccess([&](const bool& ok) { outcome = ok; });
        // A timed-out QTRY returns from the enclosing function. The immediately called lambda
        // keeps that return inside it, so check() still reaches its own return.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 20000);
        }();
        // value_or(true) counts a missing outcome as acceptance, so a check that never answered
        // fails the comparisons with false.
        return outcome.value_or(true);
    };
    QCOMPARE(check(std::nullopt), false);
    QCOMPARE(check(QStringLiteral("wrong password")), false);
    // A missing password and a wrong one are both refused, and neither leaves the model working.
    QVERIFY(!model->working());
    QCOMPARE(model->availableBiometryType(), AuthenticateModel::BiometryKind::None);
    // After the insecure storage is replaced with an empty one, the test password is refused as
    // well.
    Client::shared().setInsecureStorage(InsecureStorage::empty());
    QCOMPARE(check(password), false);
}

namespace {

// Builds a response the way the site sends one: the lines base64url-encoded without padding and
// then parsed by SQRLResponse::fromData.
SQRLResponse reply(const QByteArray& lines) {
    return SQRLResponse::fromData(
        lines.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

void AuthenticateModelTest::commandFailureNoRuleExplains() {
    install(FixtureIdentity::make());
    // The command failed although the IP matched and no other flag explains it.
    const QByteArray failed =
        "ver=1\r\nnut=n1\r\ntif=45\r\nqry=/sqrl?nut=n1\r\nurl=https://127.0.0.1/done\r\n";
    // The query parser and the ident parser must both map the reply to HardError. Neither may
    // record a success URL, even though the reply carries url=.
    for (bool ident : {false, true}) {
        auto model = makeModel(site->issueLink());
        const TransactionState next = ident ? model->stateAfterIdentResponse(reply(failed))
                                            : model->stateAfterQueryResponse(reply(failed));
        QCOMPARE(next.kind(), Kind::Error);
        QCOMPARE(errorName(next.errorValue()), QStringLiteral("SQRLResponseError.HardError"));
        QVERIFY(!model->transactionStruct().lastSuccessURL());
    }
}

// Only absolute http and https addresses are kept as the success URL. Other schemes, a relative
// path and text QUrl cannot parse are dropped, and the ident reply still leads to Continue.
void AuthenticateModelTest::onlyWebSuccessAddresses_data() {
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<bool>("kept");
    QTest::newRow("https") << QByteArray("https://example.com/done?a=1") << true;
    QTest::newRow("http") << QByteArray("http://example.com/done") << true;
    QTest::newRow("javascript") << QByteArray("javascript:alert(1)") << false;
    QTest::newRow("file") << QByteArray("file:///etc/passwd") << false;
    QTest::newRow("relative") << QByteArray("/done") << false;
    QTest::newRow("unparseable") << QByteArray("https://exa mple.com/") << false;
}

void AuthenticateModelTest::onlyWebSuccessAddresses() {
    QFETCH(QByteArray, url);
    QFETCH(bool, kept);
    install(FixtureIdentity::make());
    auto model = makeModel(site->issueLink());
    const TransactionState next = model->stateAfterIdentResponse(
        reply("ver=1\r\nnut=n1\r\ntif=5\r\nqry=/sqrl?nut=n1\r\nurl=" + url + "\r\n"));
    QCOMPARE(next.kind(), Kind::Continue);
    QCOMPARE(model->transactionStruct().lastSuccessURL().has_value(), kept);
    if (kept)
        QCOMPARE(*model->transactionStruct().lastSuccessURL(), QUrl(QString::fromLatin1(url)));
}

void AuthenticateModelTest::browserIsSentToTheSuccessPage() {
    const FixtureIdentity fixture = FixtureIdentity::make();
    install(fixture);
    site->setScenario(Scenario::NewUser);
    // The can= value is the cancel URL base64url-encoded without padding. The model stores it
    // decoded as the first nut's cancelURL.
    const QString link =
        site->issueLink(QStringLiteral("/sqrl"),
                        "&can=" + QString::fromLatin1(QByteArray("https://127.0.0.1/cancel")
                                                          .toBase64(QByteArray::Base64UrlEncoding |
                                                                    QByteArray::OmitTrailingEquals)));
    auto model = makeModel(link);
    const QByteArray path = testing::handOffPath(link.toUtf8());
    auto browser = testing::loopbackFetch(
        path, {{"User-Agent", "Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0"}});
    // The browser's fetch of the hand-off path sets cps. It also makes the model update its view
    // once and take the browser kind from the User-Agent.
    QTRY_VERIFY_WITH_TIMEOUT(model->transactionStruct().cps, 10000);
    QCOMPARE(screen->calls, QStringList({"updateViewFromModel"}));
    QCOMPARE(model->browser(), std::optional(Browser::Firefox));
    QCOMPARE(model->transactionStruct().nutPile.front().cancelURL,
             std::optional(QUrl("https://127.0.0.1/cancel")));

    model->startNextOperation();
    QTRY_VERIFY_WITH_TIMEOUT(finished(*model), 20000);
    QCOMPARE(model->state().kind(), Kind::Complete);
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(browser.wait_for(std::chrono::seconds(0)) == std::future_status::ready,
                                 10000);
    }();
    const auto answer = browser.get();
    // The waiting browser is answered only after the login ends: a 302 to the site's success URL.
    QCOMPARE(answer.status, 302);
    QCOMPARE(answer.location, site->successURL().toUtf8());

    // Two finishes are reported. The first carries the loopback address with the hand-off path and
    // fragment Done, plus the browser. The second carries neither.
    QCOMPARE(screen->finishes.size(), std::size_t(2));
    QUrl done(QStringLiteral("http://localhost:25519") + QString::fromLatin1(path));
    done.setFragment(QStringLiteral("Done"));
    QCOMPARE(screen->finishes[0].url, std::optional(done));
    QCOMPARE(screen->finishes[0].browser, std::optional(Browser::Firefox));
    QVERIFY(!screen->finishes[1].url && !screen->finishes[1].browser);
    // The waiting browser made the client ask for spoofing protection.
    QCOMPARE(requestsFor("query").front().client.value("opt"), QStringLiteral("cps"));

    // Any local program may ask the loopback port after the login: only a link of this login is
    // sent to the success page; any other is answered as if no login existed, and changes nothing.
    const struct {
        QByteArray path;
        QByteArray location;
    } late[] = {
        {testing::handOffPath("sqrl://127.0.0.1/sqrl?nut=someone-elses-nut"), {}},
        {testing::handOffPath("sqrl://127.0.0.1/sqrl?x=1"), {}},
        {testing::handOffPath("sqrl://127.0.0.1/sqrl?nut="), {}},
        {path, site->successURL().toUtf8()},
    };
    // An unknown nut, a missing nut and an empty nut get the no-transaction page and leave the
    // browser kind unchanged, despite a different User-Agent. Only this login's own path is
    // redirected again.
    for (const auto& [latePath, location] : late) {
        auto answer = testing::loopbackFetch(
            latePath,
            {{"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                            "Chrome/120.0.0.0 Safari/537.36"}});
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready,
                                     10000);
        }();
        const auto got = answer.get();
        QCOMPARE(got.location, location);
        if (location.isEmpty()) {
            QCOMPARE(got.body, SQRLWebserver::noTransactionPage().body);
            QCOMPARE(model->browser(), std::optional(Browser::Firefox));
        }
    }
}

void AuthenticateModelTest::linkAsTheSiteWroteIt_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    // Rows vary how the link is spelled: capitals in the host, escapes of letters that need none,
    // and lower-case hex in an escape.
    QTest::newRow("capitals in the host") << "LocalHost"
                                          << "/sqrl"
                                          << "";
    QTest::newRow("escapes of plain letters") << "127.0.0.1"
                                              << "/%7Eu/sq%72l"
                                              << "&x=%41";
    QTest::newRow("lower-case hex escape") << "127.0.0.1"
                                           << "/sqrl"
                                           << "&x=a%2fb";
}

// The site signs in only a client whose first server value is the link it issued, character for
// character; the site key still comes from the lower-cased host.
void AuthenticateModelTest::linkAsTheSiteWroteIt() {
    QFETCH(QString, host);
    QFETCH(QString, path);
    QFETCH(QString, query);
    const FixtureIdentity fixture = FixtureIdentity::make();
    install(fixture);
    site->setScenario(Scenario::NewUser);
    const QString link = site->issueLink(path, query, host);
    auto model = makeModel(link);
    QVERIFY(model);
    model->startNextOperation();
    QTRY_VERIFY_WITH_TIMEOUT(finished(*model), 20000);
    QCOMPARE(errorName(model->state().errorValue()), QStringLiteral("none"));
    QCOMPARE(model->state().kind(), Kind::Complete);
    const auto queries = requestsFor("query");
    QCOMPARE(queries.size(), std::size_t(1));
    // The single query's server value is the issued link's UTF-8 bytes unchanged, while idk is
    // derived from the lower-cased host.
    QCOMPARE(queries.front().serverText, link.toUtf8());
    QVERIFY(queries.front().serverMatches);
    QCOMPARE(queries.front().client.value("idk"),
             FixtureIdentity::sitePublicKey(fixture.identityMasterKey, host.toLower()));
}

void AuthenticateModelTest::waitingBrowserAndUnusableSuccessAddress() {
    install(FixtureIdentity::make());
    site->setScenario(Scenario::NewUser);
    // The site is set to return a javascript: address, so registration succeeds but the login ends
    // in UnusableSuccessURL with no finish reported.
    site->setSuccessURL(QStringLiteral("javascript:alert(1)"));
    const QString link = site->issueLink();
    auto model = makeModel(link);
    auto browser = testing::loopbackFetch(testing::handOffPath(link.toUtf8()));
    QTRY_VERIFY_WITH_TIMEOUT(model->transactionStruct().cps, 10000);
    model->startNextOperation();
    QTRY_VERIFY_WITH_TIMEOUT(finished(*model), 20000);
    QCOMPARE(errorName(model->state().errorValue()),
             QStringLiteral("AuthenticateModelError.UnusableSuccessURL"));
    QCOMPARE(screen->calls, QStringList({"updateViewFromModel", "showNotAssociated", "showUnhandledError"}));
    QVERIFY(screen->finishes.empty());
    // The error's description is the localized text, and that text must not be just the key's
    // name.
    QCOMPARE(AuthenticateModelError(AuthenticateModelError::Code::UnusableSuccessURL).errorDescription(),
             Texts::UnusableSuccessAddress());
    QVERIFY(!Texts::UnusableSuccessAddress().contains(QStringLiteral("UnusableSuccessAddress")));
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(browser.wait_for(std::chrono::seconds(0)) == std::future_status::ready,
                                 10000);
    }();
    // The browser still waiting is told the login failed.
    QCOMPARE(browser.get().body, SQRLWebserver::loginFailedPage().body);
}

void AuthenticateModelTest::browserRequestsGetOneAnswer() {
    install(FixtureIdentity::make());
    site->setScenario(Scenario::HTTPError);
    const QString link = site->issueLink();
    auto model = makeModel(link);

    // A nut of no cluster is answered at once.
    auto stranger = testing::loopbackFetch(testing::handOffPath("sqrl://127.0.0.1/sqrl?nut=unknown"));
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(stranger.wait_for(std::chrono::seconds(0)) == std::future_status::ready,
                                 10000);
    }();
    QCOMPARE(stranger.get().body, SQRLWebserver::noTransactionPage().body);

    // A second request for the same nut replaces the first, which is answered first.
    const QByteArray path = testing::handOffPath(link.toUtf8());
    // The first fetch sets cps. The second fetch for the same path answers the first with the
    // no-transaction page and takes its place.
    auto first = testing::loopbackFetch(path);
    QTRY_VERIFY_WITH_TIMEOUT(model->transactionStruct().cps, 10000);
    auto second = testing::loopbackFetch(path);
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(first.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 10000);
    }();
    QCOMPARE(first.get().body, SQRLWebserver::noTransactionPage().body);

    // The login fails: the waiting browser hears so.
    model->startNextOperation();
    QTRY_VERIFY_WITH_TIMEOUT(finished(*model), 20000);
    QCOMPARE(model->state().kind(), Kind::Error);
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(second.wait_for(std::chrono::seconds(0)) == std::future_status::ready,
                                 10000);
    }();
    QCOMPARE(second.get().body, SQRLWebserver::loginFailedPage().body);
}

void AuthenticateModelTest::teardownAnswersAndForgets() {
    const FixtureIdentity fixture = FixtureIdentity::make();
    install(fixture);
    const QString link = site->issueLink();
    auto model = makeModel(link);
    auto waiting = testing::loopbackFetch(testing::handOffPath(link.toUtf8()));
    QTRY_VERIFY_WITH_TIMEOUT(model->transactionStruct().cps, 10000);
    // Once the identity is installed unlocked, a developed password is held before any operation
    // has run.
    QVERIFY(heldPassword());
    LogCapture capture;
    // Dropping the only reference tears the model down. It logs DeInit, drops the held password
    // and answers the waiting browser with the no-transaction page.
    model.reset();
    QVERIFY(capture.contains("DeInit"));
    QVERIFY(!heldPassword());
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(waiting.wait_for(std::chrono::seconds(0)) == std::future_status::ready,
                                 10000);
    }();
    QCOMPARE(waiting.get().body, SQRLWebserver::noTransactionPage().body);
    // The port is free again for the next login.
    auto next = makeModel(site->issueLink());
    // A new model's loopback server runs, so the previous model released the port.
    QVERIFY(next->SQRLWWW()->isRunning());
}

QTEST_GUILESS_MAIN(AuthenticateModelTest)
#include "AuthenticateModelTest.moc"
