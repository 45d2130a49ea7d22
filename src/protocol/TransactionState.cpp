/*
 * Gives each transaction state a name, a progress text and a log description, and decides through
 * accepted which state changes are allowed. A refused change is logged with the descriptions of
 * both states. Ask and Error states carrying a payload come from their factories, which attach the
 * buttons or the exception.
 */
#include "protocol/TransactionState.h"

#include "protocol/AuthenticateModelError.h"
#include "protocol/SQRLHTTPError.h"
#include "protocol/SQRLResponse.h"
#include "shared/LocalizedTexts.h"
#include "shared/LogCategories.h"

#include <QStringList>

namespace signet {

namespace {

using Kind = TransactionState::Kind;

// Used for every case without a payload; the trailing return runs only for a value outside the
// enum.
QString kindName(Kind kind) {
    switch (kind) {
    case Kind::Ask:
        return QStringLiteral("Ask");
    case Kind::Error:
        return QStringLiteral("Error");
    case Kind::Init:
        return QStringLiteral("Init");
    case Kind::Idle:
        return QStringLiteral("Idle");
    case Kind::Query:
        return QStringLiteral("Query");
    case Kind::Ident:
        return QStringLiteral("Ident");
    case Kind::Enable:
        return QStringLiteral("Enable");
    case Kind::Disable:
        return QStringLiteral("Disable");
    case Kind::Remove:
        return QStringLiteral("Remove");
    case Kind::Retry:
        return QStringLiteral("Retry");
    case Kind::Continue:
        return QStringLiteral("Continue");
    case Kind::Complete:
        return QStringLiteral("Complete");
    }
    return {};
}

// Decides by the target first, then by the source. Query to Query is allowed so a query can be
// repeated, and no case ever leads into Init, Enable, Disable or Remove.
bool accepted(Kind from, Kind to) {
    switch (to) {
    case Kind::Error:
        return true;
    case Kind::Ask:
        return from == Kind::Query;
    case Kind::Idle:
        return from == Kind::Init || from == Kind::Query;
    case Kind::Query:
        return from == Kind::Idle || from == Kind::Query || from == Kind::Retry;
    case Kind::Ident:
        // From Retry: an ident the site asked to repeat.
        return from == Kind::Ask || from == Kind::Continue || from == Kind::Retry;
    case Kind::Retry:
    case Kind::Continue:
        return from == Kind::Query || from == Kind::Ident;
    case Kind::Complete:
        return from == Kind::Continue;
    case Kind::Init:
    case Kind::Enable:
    case Kind::Disable:
    case Kind::Remove:
        return false;
    }
    return false;
}

} // namespace

// The Kind constructor leaves buttons empty, so this factory is how an Ask gets its buttons.
TransactionState TransactionState::ask(std::vector<ASKParameter::ASKButton> buttons) {
    TransactionState state(Kind::Ask);
    state.buttons_ = std::move(buttons);
    return state;
}

TransactionState TransactionState::error(std::exception_ptr error) {
    TransactionState state(Kind::Error);
    state.error_ = std::move(error);
    return state;
}

// E.g. an Ask with the messages Yes and No gives Ask(["Yes", "No"]). An Error shows the errorText
// of its exception, which is "nil" when there is none.
QString TransactionState::description() const {
    if (kind_ == Kind::Ask) {
        QStringList messages;
        for (const auto& button : buttons_)
            messages << QLatin1Char('"') + button.message + QLatin1Char('"');
        return QStringLiteral("Ask([%1])").arg(messages.join(QStringLiteral(", ")));
    }
    if (kind_ == Kind::Error)
        return QStringLiteral("Error(%1)").arg(errorText(error_));
    return kindName(kind_);
}

// Each case maps to its own localized text from Texts, whatever the payload.
QString TransactionState::progressText() const {
    switch (kind_) {
    case Kind::Ask:
        return Texts::Ask();
    case Kind::Error:
        return Texts::Error();
    case Kind::Init:
        return Texts::Initialising();
    case Kind::Idle:
        return Texts::Idle();
    case Kind::Query:
        return Texts::SendingQuery();
    case Kind::Ident:
        return Texts::SendingIdent();
    case Kind::Enable:
        return Texts::Enable();
    case Kind::Disable:
        return Texts::Disable();
    case Kind::Remove:
        return Texts::Remove();
    case Kind::Retry:
        return Texts::Retry();
    case Kind::Continue:
        return Texts::Continue();
    case Kind::Complete:
        return Texts::Complete();
    }
    return {};
}

// The payloads play no part; only the two kinds are compared.
TransitionVerdict<TransactionState> shouldTransition(const TransactionState& from,
                                                     const TransactionState& to) {
    if (accepted(from.kind(), to.kind()))
        return TransitionVerdict<TransactionState>::Accept();
    LogCategory::TransactionState().notice(QStringLiteral("Attempted illegal State transition From: ") +
                                           from.description() + QStringLiteral(" To: ") + to.description());
    return TransitionVerdict<TransactionState>::Refuse();
}

// The exception is rethrown and the handlers are tried in order, so the first matching type
// decides the text.
QString errorText(const std::exception_ptr& error) {
    if (!error)
        return QStringLiteral("nil");
    try {
        std::rethrow_exception(error);
    } catch (const AuthenticateModelError& e) {
        return AuthenticateModelError::caseName(e.code());
    } catch (const SQRLResponseError& e) {
        return e.localizedDescription();
    } catch (const SQRLHTTPError& e) {
        // An HTTP error without a localized text falls back to its what() message.
        return e.localizedDescription().value_or(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    // Reached for any thrown value that none of the handlers above matches.
    return QStringLiteral("unknown error");
}

} // namespace signet
