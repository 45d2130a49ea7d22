#pragma once

#include "identity/SecureBytes.h"
#include "protocol/AuthenticateModelDelegateProtocol.h"
#include "protocol/SQRLTransportProtocol.h"
#include "protocol/SQRLWebserverDelegateProtocol.h"
#include "protocol/TransactionState.h"
#include "protocol/TransactionStructure.h"
#include "shared/Future.h"
#include "shared/StateMachine.h"
#include "shared/TkProgress.h"

#include <memory>
#include <optional>
#include <QString>

class AuthenticateModelTest;

namespace signet {

class Client;
class Logger;
class NotificationCenter;
class SQRLWebserver;

// One SQRL login for one link: the transaction's state machine and the entry action of each
// state (query, ident, retry, the site's question, errors, completion), the loopback server for
// the browser page, and the password check and biometric choice of the sign-in screen.
//
// Everything runs on the main thread: calls from other threads, transport replies and browser
// requests are moved there. Every request in flight holds the model, so it outlives its screen
// until the reply is handled. Teardown answers every waiting browser request, stops the loopback
// server and drops the developed password.
class AuthenticateModel final : public SQRLWebserverDelegateProtocol,
                                public std::enable_shared_from_this<AuthenticateModel> {
public:
    using StateType = TransactionState;
    enum class BiometryKind { None = 0, TouchID = 1, FaceID = 2, Other = 3 };

    // Starts the loopback server; the model waits in Idle.
    [[nodiscard]] static std::shared_ptr<AuthenticateModel>
    make(TransactionStructure transaction, NotificationCenter& notificationCenter,
         std::weak_ptr<AuthenticateModelDelegateProtocol> delegate);
    ~AuthenticateModel() override;
    AuthenticateModel(const AuthenticateModel&) = delete;
    AuthenticateModel& operator=(const AuthenticateModel&) = delete;

    [[nodiscard]] Client& storage() const;
    [[nodiscard]] NotificationCenter& notificationCenter() const { return notificationCenter_; }
    [[nodiscard]] bool working() const { return working_; }
    std::optional<QString> beforeAuthDomainLabel;
    std::optional<QString> afterAuthDomainLabel;
    [[nodiscard]] SQRLWebserver* SQRLWWW() const { return SQRLWWW_.get(); }
    // Resolved from the container when the model is made (a new HTTPS transport in the application).
    [[nodiscard]] const SQRLTransportProtocol& transport() const { return *transport_; }
    [[nodiscard]] const std::optional<Browser>& browser() const { return browser_; }
    // Read and written by the sign-in screen on the main thread.
    [[nodiscard]] TransactionStructure& transactionStruct() { return transactionStruct_; }
    [[nodiscard]] const TransactionStructure& transactionStruct() const { return transactionStruct_; }
    [[nodiscard]] std::shared_ptr<AuthenticateModelDelegateProtocol> delegate() const {
        return delegate_.lock();
    }
    [[nodiscard]] TransactionState state() const;

    // Starts the first queued command, or completes when none is left.
    void startNextOperation();
    // Checks the password (its UTF-8 bytes) against the default identity's password block on a
    // user-interactive global queue and keeps the developed password; resolves on the main thread.
    // The password is wiped as soon as the check is done with it.
    void checkPassword(Future<bool>::Resolver resolver, std::optional<SecureBytes> password,
                       const TkProgress::Ptr& progress);
    [[nodiscard]] BiometryKind availableBiometryType() const;
    void dropBiometricCredentials();

    void didReceiveBrowserRequest(const URLComponents& link, const QUrl& requestURL,
                                  const WebserverResponseCompletion& completion,
                                  const std::optional<Browser>& browser) override;

private:
    using HeldPassword = std::shared_ptr<std::optional<SecureBytes>>;
    void checkHeldPassword(Future<bool>::Resolver resolver, HeldPassword password,
                           const TkProgress::Ptr& progress);
    friend class StateMachine<AuthenticateModel>;
    // Its tests feed replies to the steps directly.
    friend class ::AuthenticateModelTest;

    AuthenticateModel(TransactionStructure transaction, NotificationCenter& notificationCenter,
                      std::weak_ptr<AuthenticateModelDelegateProtocol> delegate);

    // The entry action of each state.
    void didTransition(const TransactionState& from, const TransactionState& to);
    // The two legs: each sends its command and turns the reply's flags into the next state.
    void sendQuery();
    void sendIdent();
    // The next state for a reply; throws the error that becomes the state Error.
    [[nodiscard]] TransactionState stateAfterQueryResponse(const SQRLResponse& response);
    [[nodiscard]] TransactionState stateAfterIdentResponse(const SQRLResponse& response);
    // Logs the flags and stashes the reply; throws the stash's error.
    void recordResponse(const SQRLResponse& response);
    void logRequestStart(const Logger& category) const;
    void sendRequest(SQRLClientParameter::Cmd command, const Future<SQRLResponse>::Resolver& resolver);
    void setState(TransactionState state);
    void postUpdated() const;
    void sendCommand(SQRLClientParameter::Cmd command);
    void enterError(const std::exception_ptr& error);
    void enterComplete();
    void removeCachedPassword() const;
    // Answers every browser request still waiting in the nut pile.
    void answerWaiting(const WebserverResponse& response);

    NotificationCenter& notificationCenter_;
    std::weak_ptr<AuthenticateModelDelegateProtocol> delegate_;
    bool working_ = false;
    std::shared_ptr<const SQRLTransportProtocol> transport_;
    std::optional<Browser> browser_;
    TransactionStructure transactionStruct_;
    std::optional<StateMachine<AuthenticateModel>> machine_;
    std::unique_ptr<SQRLWebserver> SQRLWWW_;
};

} // namespace signet
