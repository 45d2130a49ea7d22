/*
 * Drives one SQRL login as a state machine whose entry actions live in didTransition.
 * startNextOperation picks the state for the front command of the operation queue, the query and
 * ident states send a request, and each reply is turned on the main thread into the next state
 * (Retry, Ask, Continue, Error or another Query). Continue pops the finished command and starts
 * the next, until an empty queue yields Complete. Browser requests to the loopback server are
 * matched by nut to a cluster of the nut pile and wait there until completion, an error or
 * teardown answers them. The developed password is checked on a background queue and is dropped
 * again on Ask, Error, Complete and destruction.
 */
#include "protocol/AuthenticateModel.h"

#include "identity/ProgressIndicator.h"
#include "identity/URLQuery.h"
#include "keeping/Client.h"
#include "keeping/S4Type1Unlock.h"
#include "platform/desktop/BrowserOpener.h"
#include "platform/presence/AuthenticationContext.h"
#include "platform/presence/UserPresence.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Logger.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/Resolver.h"
#include "protocol/AuthenticateModelError.h"
#include "protocol/SQRLRequestStep.h"
#include "protocol/SQRLWebserver.h"
#include "shared/LogCategories.h"

#include <QStringDecoder>

namespace signet {

namespace {

using Kind = TransactionState::Kind;
using Cmd = SQRLClientParameter::Cmd;

// A function-local static, so the logger is made on first use and shared by all models.
const Logger& modelLog() {
    static const Logger logger("AuthenticateModel");
    return logger;
}

// The name postUpdated posts on the notification center each time the model's data or state
// changes.
const QString& updatedName() {
    static const QString name = QStringLiteral("AuthenticateModel.updated");
    return name;
}

// Runs work now when on the main thread, else queues it there.
void onMain(DispatchQueue::Work work) {
    if (DispatchQueue::main().isCurrent())
        work();
    else
        DispatchQueue::main().async(std::move(work));
}

// Wraps the code in an Error state; enterError later rethrows it to choose which screen to show.
TransactionState errorState(AuthenticateModelError::Code code) {
    return TransactionState::error(std::make_exception_ptr(AuthenticateModelError(code)));
}

// A command the site reports failed that no other rule explains ends the login.
TransactionState commandFailed(TIF flags) {
    return TransactionState::error(
        std::make_exception_ptr(SQRLResponseError(SQRLResponseError::Code::HardError, flags)));
}

// Tests the transient-error and command-failed flags as one mask; such a reply sends the same
// command again.
bool isTransientFailure(TIF flags) {
    return flags.contains(TIF::SQRL_TRANSIENT_ERROR | TIF::SQRL_CMD_FAIL);
}

// A failed command whose reply lacks the IP-matched flag, which ends the login as a client and
// browser IP mismatch.
bool isIPMismatch(TIF flags) {
    return flags.contains(TIF::SQRL_CMD_FAIL) && !flags.contains(TIF::SQRL_IP_MATCHED);
}

// What both kinds of reply are read for first: a transient error is retried unless the last
// reply failed the same way, and a failure without matching IPs ends the login.
std::optional<TransactionState> transientOrIPFailure(TIF flags, const std::optional<SQRLResponse>& last) {
    // Checked before the IP rule, so a transient failure is retried even when the IP-matched flag
    // is absent. Flags equal to those of the stored last reply give StaleNut instead of another
    // retry.
    if (isTransientFailure(flags)) {
        if (last && last->tif == flags)
            return errorState(AuthenticateModelError::Code::StaleNut);
        return TransactionState(Kind::Retry);
    }
    if (isIPMismatch(flags))
        return errorState(AuthenticateModelError::Code::ClientAndBrowserIPMissmatch);
    return std::nullopt;
}

// Absent text, text that fails strict parsing and empty text all give no URL, so callers check
// only one optional.
std::optional<QUrl> parsedURL(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || text->isEmpty())
        return std::nullopt;
    return url;
}

// The "can" value of a browser's link: base64url of the cancel address.
std::optional<QUrl> decodedCancelURL(const URLComponents& link) {
    std::optional<QString> can = queryValue(link, QStringLiteral("can"));
    if (!can)
        return std::nullopt;
    QString text = *can;
    // Restores the '=' padding that base64url leaves off: e.g. six characters get two '=' to reach
    // eight.
    while (text.size() % 4 != 0)
        text += QLatin1Char('=');
    // Maps base64url's '-' and '_' to the standard '+' and '/' so the strict decoder accepts them.
    text.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    const auto bytes = QByteArray::fromBase64Encoding(
        text.toUtf8(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::nullopt;
    // Decodes the whole buffer at once; any invalid UTF-8 sequence sets hasError and the cancel
    // address is dropped.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(*bytes);
    if (utf8.hasError())
        return std::nullopt;
    return parsedURL(decoded);
}

} // namespace

// The constructor is private, and the webserver needs a weak pointer to the model, which can exist
// only once a shared_ptr owns it, so both steps happen here. Being weak, the pointer does not keep
// the model alive.
std::shared_ptr<AuthenticateModel>
AuthenticateModel::make(TransactionStructure transaction, NotificationCenter& notificationCenter,
                        std::weak_ptr<AuthenticateModelDelegateProtocol> delegate) {
    std::shared_ptr<AuthenticateModel> model(
        new AuthenticateModel(std::move(transaction), notificationCenter, std::move(delegate)));
    model->SQRLWWW_ = std::make_unique<SQRLWebserver>(std::weak_ptr<SQRLWebserverDelegateProtocol>(model));
    return model;
}

AuthenticateModel::AuthenticateModel(TransactionStructure transaction, NotificationCenter& notificationCenter,
                                     std::weak_ptr<AuthenticateModelDelegateProtocol> delegate)
    : notificationCenter_(notificationCenter)
    , delegate_(std::move(delegate))
    , transport_(Resolver::resolveGlobal<std::shared_ptr<SQRLTransportProtocol>>())
    , transactionStruct_(std::move(transaction)) {
    // The machine is held in an optional so it can be built in the body, once every other member
    // is ready, starting in Idle.
    machine_.emplace(TransactionState(Kind::Idle), *this);
}

// The password is dropped first, then every browser request still waiting is answered with the
// no-transaction page, and only then is the loopback server stopped.
AuthenticateModel::~AuthenticateModel() {
    removeCachedPassword();
    answerWaiting(SQRLWebserver::noTransactionPage());
    SQRLWWW_.reset();
    modelLog().notice(QStringLiteral("DeInit"));
}

Client& AuthenticateModel::storage() const {
    return Client::shared();
}

TransactionState AuthenticateModel::state() const {
    return machine_->state();
}

void AuthenticateModel::setState(TransactionState state) {
    machine_->setState(std::move(state));
}

void AuthenticateModel::postUpdated() const {
    notificationCenter_.post(updatedName());
}

void AuthenticateModel::startNextOperation() {
    // The hop keeps the model alive through shared_from_this, so the model must be owned by a
    // shared_ptr, as make ensures.
    if (!DispatchQueue::main().isCurrent()) {
        DispatchQueue::main().async([self = shared_from_this()] { self->startNextOperation(); });
        return;
    }
    auto& queue = transactionStruct_.operationQueue;
    // An empty queue ends the transaction; Continue reaches Complete this way after popping the
    // last command.
    if (queue.empty()) {
        setState(TransactionState(Kind::Complete));
        return;
    }
    // Each command starts with a fresh retry count, so the limit checked in Retry applies per
    // command.
    transactionStruct_.retries = 0;
    postUpdated();
    // The command stays at the front of the queue while it runs; the Ask and Continue entry
    // actions remove it.
    switch (queue.front()) {
    case Cmd::query:
        setState(TransactionState(Kind::Query));
        return;
    case Cmd::ident:
        setState(TransactionState(Kind::Ident));
        return;
    case Cmd::disable:
        setState(TransactionState(Kind::Disable));
        return;
    case Cmd::enable:
        setState(TransactionState(Kind::Enable));
        return;
    case Cmd::remove:
        setState(TransactionState(Kind::Remove));
        return;
    }
}

void AuthenticateModel::didTransition(const TransactionState& from, const TransactionState& to) {
    LogCategory::TransactionState().notice(
        QStringLiteral("SQRL Transaction State Machine Transitioned From: ") + from.description() +
        QStringLiteral(" To: ") + to.description());
    // Every transition shows the new state's progress text and notifies observers before its entry
    // action runs.
    postProgressIndicator(std::nullopt, to.progressText());
    postUpdated();

    auto& queue = transactionStruct_.operationQueue;
    switch (to.kind()) {
    case Kind::Error:
        enterError(to.errorValue());
        return;
    case Kind::Ask:
        // The question pauses the transaction: the password is dropped, the screen shows the
        // buttons and the asked command is popped, but no next command is started.
        removeCachedPassword();
        if (const auto screen = delegate())
            screen->presentAsk(to.buttons());
        if (!queue.empty())
            queue.erase(queue.begin());
        postUpdated();
        return;
    case Kind::Idle:
        working_ = false;
        postUpdated();
        return;
    case Kind::Query:
        modelLog().info(QStringLiteral("Starting Query Request"));
        sendQuery();
        return;
    case Kind::Ident:
        modelLog().info(QStringLiteral("Starting Ident Request"));
        sendIdent();
        return;
    case Kind::Retry:
        // retries is reset to 0 per command, so the first Retry sets it to 1, the second to 2, and
        // a third finds 2 > 1 and ends in MaxRetries: two repeats per command.
        if (transactionStruct_.retries > 1) {
            modelLog().info(QStringLiteral("Max Query Retries Exceeded"));
            setState(errorState(AuthenticateModelError::Code::MaxRetries));
            return;
        }
        ++transactionStruct_.retries;
        postUpdated();
        modelLog().info(QStringLiteral("Starting Query Retry: %1").arg(transactionStruct_.retries));
        // The command the site asked to repeat goes again, to the nut of its reply.
        setState(TransactionState(from.kind() == Kind::Ident ? Kind::Ident : Kind::Query));
        return;
    case Kind::Continue:
        // The finished command's button choice is cleared and the command popped before the next
        // one starts.
        working_ = false;
        postUpdated();
        transactionStruct_.selectedButton.reset();
        postUpdated();
        if (!queue.empty())
            queue.erase(queue.begin());
        postUpdated();
        startNextOperation();
        return;
    case Kind::Complete:
        enterComplete();
        return;
    case Kind::Init:
    case Kind::Enable:
    case Kind::Disable:
    case Kind::Remove:
        return;
    }
}

void AuthenticateModel::enterError(const std::exception_ptr& error) {
    // Rethrowing is how the error's type is read. AuthenticateModelError codes pick the
    // IP-mismatch, stale-nut or generic screen, and any other type, or a null error, reaches
    // showUnhandledError.
    if (const auto screen = delegate()) {
        bool handled = false;
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const AuthenticateModelError& e) {
            handled = true;
            if (e.code() == AuthenticateModelError::Code::ClientAndBrowserIPMissmatch)
                screen->showError(error);
            else if (e.code() == AuthenticateModelError::Code::StaleNut)
                screen->showStaleNut();
            else
                screen->showUnhandledError(error);
        } catch (...) {
        }
        if (!handled)
            screen->showUnhandledError(error);
    }
    // These run whether or not a screen is left to show the error.
    removeCachedPassword();
    // A browser waiting on this login is told that it failed.
    answerWaiting(SQRLWebserver::loginFailedPage());
}

void AuthenticateModel::enterComplete() {
    removeCachedPassword();
    // When cps is set, the first cluster's browser request is answered here; answerWaiting skips
    // it while the state is Complete.
    const std::optional<QUrl> success = transactionStruct_.lastSuccessURL();
    auto& pile = transactionStruct_.nutPile;
    if (transactionStruct_.cps && !pile.empty()) {
        const std::optional<WebserverResponseCompletion> waiting = pile.front().webserverResponseCompletion;
        if (success && waiting) {
            const std::optional<QUrl> done = transactionStruct_.cpsDoneURL();
            // With a cpsDoneURL the browser is redirected to the success address, otherwise it
            // gets the close-tab page. The screen is told the done address when there is one, else
            // the success address.
            const WebserverResponse answer =
                done ? WebserverResponse::redirect(*success) : SQRLWebserver::closeTabPage();
            // Queued on the main queue even from the main thread, so the browser is answered after
            // this step returns.
            DispatchQueue::main().async([waiting = *waiting, answer, withDone = done.has_value()] {
                modelLog().info(
                    withDone ? QStringLiteral("Returning Redirect to Web Server with Authenticated URL")
                             : QStringLiteral("Returning Redirect to Web Server with Placeholder URL"));
                waiting(answer);
            });
            if (const auto screen = delegate())
                screen->authenticationDidFinish(done ? done : success, browser_);
        } else if (waiting) {
            // Without an address to send it to, the browser is asked to close the tab.
            DispatchQueue::main().async([waiting = *waiting] { waiting(SQRLWebserver::closeTabPage()); });
        }
    }
    // Requests that wait on a later nut go where the first one went.
    answerWaiting(success ? WebserverResponse::redirect(*success) : SQRLWebserver::closeTabPage());
    // Called in every case, after any call above that passed an address.
    if (const auto screen = delegate())
        screen->authenticationDidFinish(std::nullopt, std::nullopt);
    modelLog().info(QStringLiteral("Auth Complete"));
}

void AuthenticateModel::answerWaiting(const WebserverResponse& response) {
    // Only completions not yet answered are called, so this loop never answers a request twice.
    for (std::size_t i = 0; i < transactionStruct_.nutPile.size(); ++i) {
        const auto& completion = transactionStruct_.nutPile[i].webserverResponseCompletion;
        // The first cluster's request is answered by the completion step itself.
        if (i == 0 && machine_ && machine_->state().kind() == Kind::Complete)
            continue;
        if (completion && !completion->isAnswered())
            (*completion)(response);
    }
}

void AuthenticateModel::removeCachedPassword() const {
    // With no secure storage nothing is done; otherwise only the developed password is cleared and
    // the rest of the storage is kept.
    Client::shared().modifySecureStorage([](std::optional<SecureStorage>& storage) {
        if (!storage)
            return;
        storage->developedPassword.reset();
        LogCategory::SecureStorage().info(QStringLiteral("Removed Cached Password"));
    });
}

void AuthenticateModel::didReceiveBrowserRequest(const URLComponents& link, const QUrl& requestURL,
                                                 const WebserverResponseCompletion& completion,
                                                 const std::optional<Browser>& browser) {
    if (!DispatchQueue::main().isCurrent()) {
        // The link, URL, completion and browser are copied into the queued step, and the model is
        // kept alive until that step runs.
        DispatchQueue::main().async([self = shared_from_this(), link, requestURL, completion, browser] {
            self->didReceiveBrowserRequest(link, requestURL, completion, browser);
        });
        return;
    }
    // Any local program can reach the loopback port: only a request for one of this login's nuts
    // learns anything of it (above all the success address, which signs a browser in). Any other
    // is answered as if there were no login.
    auto& pile = transactionStruct_.nutPile;
    // Both a nut value and a cluster whose URL carries the same nut are needed; e.g. a request for
    // a nut from an earlier login gets the no-transaction page.
    const auto nut = queryValue(link, QStringLiteral("nut"));
    const auto cluster = std::find_if(pile.begin(), pile.end(), [&](const TransactionStructure::Cluster& c) {
        return hasSameNut(c.sqrlURL, link);
    });
    if (!nut || cluster == pile.end()) {
        completion(SQRLWebserver::noTransactionPage());
        return;
    }
    // Recorded before the checks below, so the browser of the latest matching request is what the
    // completion step hands to the screen.
    browser_ = browser;
    // A success address that is already known is handed out at once, e.g. to a second request for
    // the same nut after ident succeeded.
    if (const auto success = transactionStruct_.lastSuccessURL()) {
        modelLog().info(QStringLiteral("Returning Redirect to Web Server with already Authenticated URL"));
        completion(WebserverResponse::redirect(*success));
        return;
    }
    // Without a success address, a failed login tells the browser so, and a completed one asks it
    // to close the tab.
    const Kind kind = state().kind();
    if (kind == Kind::Error) {
        completion(SQRLWebserver::loginFailedPage());
        return;
    }
    if (kind == Kind::Complete) {
        completion(SQRLWebserver::closeTabPage());
        return;
    }
    // Only the newest request per cluster waits: an earlier, different completion is answered with
    // the no-transaction page before it is replaced.
    if (cluster->webserverResponseCompletion && !(*cluster->webserverResponseCompletion == completion))
        (*cluster->webserverResponseCompletion)(SQRLWebserver::noTransactionPage());

    // The cancel address comes from the link's can value; no success address is known yet.
    transactionStruct_.attach(link, completion, requestURL, std::nullopt, decodedCancelURL(link));
    postUpdated();
    if (const auto screen = delegate())
        screen->updateViewFromModel();
}

void AuthenticateModel::checkPassword(Future<bool>::Resolver resolver, std::optional<SecureBytes> password,
                                      const TkProgress::Ptr& progress) {
    // One buffer for the queued steps, which the queues copy; it wipes itself when the last goes.
    checkHeldPassword(std::move(resolver), std::make_shared<std::optional<SecureBytes>>(std::move(password)),
                      progress);
}

void AuthenticateModel::checkHeldPassword(Future<bool>::Resolver resolver, HeldPassword password,
                                          const TkProgress::Ptr& progress) {
    // The hop copies the shared pointer, not the password bytes.
    if (!DispatchQueue::main().isCurrent()) {
        DispatchQueue::main().async([self = shared_from_this(), resolver, password, progress] {
            self->checkHeldPassword(resolver, password, progress);
        });
        return;
    }
    // working_ is true from here until the result is back on the main thread.
    working_ = true;
    postUpdated();
    DispatchQueue::global(QualityOfService::UserInteractive)
        .async([self = shared_from_this(), resolver, password = std::move(password), progress]() mutable {
            bool unlocked = false;
            // A missing default identity, password block or password counts as a failed check.
            const std::optional<S4Identity> identity = Client::shared().insecureStorage().defaultIdentity();
            if (identity && identity->type1Record && *password)
                unlocked = S4Type1Unlock::unlock(*identity->type1Record, **password, true, progress);
            // The reset happens in the shared buffer, so the copy held by any other queued step is
            // wiped too.
            password->reset();
            // The model reference is moved into the main-thread step, so the worker lets go of it.
            onMain([self = std::move(self), resolver, unlocked] {
                self->working_ = false;
                self->postUpdated();
                resolver.resolve(unlocked);
            });
        });
}

AuthenticateModel::BiometryKind AuthenticateModel::availableBiometryType() const {
    // Biometry is offered only when a biometric-encrypted developed password is stored and the
    // device can evaluate the biometric policy.
    if (!Client::shared().insecureStorage().biometricEncryptedDevelopedPassword())
        return BiometryKind::None;
    AuthenticationContext context;
    if (!context.canEvaluatePolicy(AuthenticationPolicy::DeviceOwnerAuthenticationWithBiometrics))
        return BiometryKind::None;
    switch (UserPresence::shared()->biometryType()) {
    case BiometryType::None:
        return BiometryKind::None;
    case BiometryType::TouchID:
        return BiometryKind::TouchID;
    case BiometryType::FaceID:
        return BiometryKind::FaceID;
    }
    // A biometry type outside the three listed maps to Other.
    return BiometryKind::Other;
}

void AuthenticateModel::dropBiometricCredentials() {
    Client::shared().modifyInsecureStorage(
        [](InsecureStorage& storage) { (void)storage.setBiometricEncryptedDevelopedPassword(std::nullopt); });
}

void AuthenticateModel::logRequestStart(const Logger& category) const {
    QString line = QStringLiteral("Performing request for current identity");
    // The archived index is logged only while it is within the count, e.g. 0 or 2 with 2 archived
    // identities, but not 3.
    if (transactionStruct_.totalArchivedIdenties >= transactionStruct_.archivedIdentity)
        line +=
            QStringLiteral(" and archivedIdentity:") + QString::number(transactionStruct_.archivedIdentity);
    category.notice(line);
}

void AuthenticateModel::sendRequest(SQRLClientParameter::Cmd command,
                                    const Future<SQRLResponse>::Resolver& resolver) {
    sendSQRLRequest(command, resolver, transactionStruct_, *transport_, notificationCenter_);
}

void AuthenticateModel::sendQuery() {
    logRequestStart(LogCategory::QueryAction());
    sendCommand(Cmd::query);
}

void AuthenticateModel::sendIdent() {
    logRequestStart(LogCategory::IdentAction());
    sendCommand(Cmd::ident);
}

void AuthenticateModel::sendCommand(SQRLClientParameter::Cmd command) {
    // The request holds the model until its reply is handled; the hold is let go on the main
    // thread, so the model is never torn down on the transport's thread.
    auto hold = std::make_shared<std::shared_ptr<AuthenticateModel>>(shared_from_this());
    const auto future = Future<SQRLResponse>::make(
        [&](const Future<SQRLResponse>::Resolver& resolver) { sendRequest(command, resolver); });
    // Replies arrive on the transport's thread; the transaction moves on the main thread.
    future->onSuccess([hold, command](const SQRLResponse& reply) {
        onMain([hold, command, reply] {
            // std::exchange on the shared slot lets only the first callback to run act; a later
            // one finds null and does nothing.
            const auto self = std::exchange(*hold, nullptr);
            if (!self)
                return;
            TransactionState next;
            // A throwing step, such as a failed stash in recordResponse, becomes the Error state
            // instead of escaping the queue.
            try {
                next = command == Cmd::query ? self->stateAfterQueryResponse(reply)
                                             : self->stateAfterIdentResponse(reply);
            } catch (...) {
                next = TransactionState::error(std::current_exception());
            }
            self->setState(std::move(next));
        });
    });
    future->onError([hold](const std::exception_ptr& error) {
        onMain([hold, error] {
            if (const auto self = std::exchange(*hold, nullptr))
                self->setState(TransactionState::error(error));
        });
    });
}

void AuthenticateModel::recordResponse(const SQRLResponse& response) {
    response.tif.logFlags();
    // The reply is stashed before it is judged, so even a reply that ends the login is kept.
    transactionStruct_.stash(response);
    postUpdated();
}

TransactionState AuthenticateModel::stateAfterQueryResponse(const SQRLResponse& response) {
    recordResponse(response);
    const TIF flags = response.tif;
    // Rules apply in order: transient or IP failure, superseded identity, any other failure, then
    // the identity matches.
    if (auto failed = transientOrIPFailure(flags, transactionStruct_.lastResponse))
        return std::move(*failed);
    if (flags.contains(TIF::SQRL_IDENTITY_SUPERSEDED))
        return errorState(AuthenticateModelError::Code::SupersededIdentity);
    if (flags.contains(TIF::SQRL_CMD_FAIL))
        return commandFailed(flags);
    if (flags.contains(TIF::SQRL_CURRENT_ID_MATCH)) {
        // A current-identity match with a question goes to Ask; with no question, or one that
        // fails to parse, it goes to Continue.
        if (response.ask) {
            try {
                return TransactionState::ask(ASKParameter(*response.ask).buttons());
            } catch (const ASKParameter::ASKError&) {
                // A question that does not parse is no question.
            }
        }
        return TransactionState(Kind::Continue);
    }
    if (flags.contains(TIF::SQRL_PREVIOUS_ID_MATCH))
        return TransactionState(Kind::Continue);
    // With no match, each archived identity is tried in turn: from 0 with 2 archived, misses raise
    // the index to 1 and then 2 with a new query each, and a miss at 2 reports the identity as not
    // associated.
    if (transactionStruct_.archivedIdentity < transactionStruct_.totalArchivedIdenties) {
        ++transactionStruct_.archivedIdentity;
        postUpdated();
        return TransactionState(Kind::Query);
    }
    if (const auto screen = delegate())
        screen->showNotAssociated();
    // Not being known to the site still continues with the next command rather than failing.
    return TransactionState(Kind::Continue);
}

TransactionState AuthenticateModel::stateAfterIdentResponse(const SQRLResponse& response) {
    recordResponse(response);
    const TIF flags = response.tif;
    if (auto failed = transientOrIPFailure(flags, transactionStruct_.lastResponse))
        return std::move(*failed);
    if (flags.contains(TIF::SQRL_CMD_FAIL))
        return commandFailed(flags);
    // Only a web address may be handed to the browser. A browser that waits for one was not
    // signed in by anything else, so telling it to close its tab would be false.
    std::optional<QUrl> success = parsedURL(response.url);
    // A parsed address that is not a web address is dropped as if absent.
    if (success && !BrowserOpener::isWebAddress(*success))
        success.reset();
    // With cps set, a URL that was sent but is unusable ends the login; without cps the reply
    // still continues.
    if (response.url && !success && transactionStruct_.cps)
        return errorState(AuthenticateModelError::Code::UnusableSuccessURL);
    // Attaches the reply's success and cancel addresses, with no link, completion or request URL.
    transactionStruct_.attach(std::nullopt, std::nullopt, std::nullopt, success, parsedURL(response.can));
    postUpdated();
    return TransactionState(Kind::Continue);
}

} // namespace signet
