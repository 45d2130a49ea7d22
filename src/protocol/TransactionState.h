#pragma once

#include "protocol/ASKParameter.h"
#include "shared/StateMachine.h"

#include <exception>
#include <QString>
#include <vector>

namespace signet {

// The state of one login transaction. Ask carries the site's question, Error the error.
class TransactionState {
public:
    enum class Kind {
        Ask,
        Error,
        Init,
        Idle,
        Query,
        Ident,
        Enable,
        Disable,
        Remove,
        Retry,
        Continue,
        Complete
    };

    TransactionState(Kind kind = Kind::Init) // NOLINT: a plain case converts implicitly
        : kind_(kind) {}
    [[nodiscard]] static TransactionState ask(std::vector<ASKParameter::ASKButton> buttons);
    [[nodiscard]] static TransactionState error(std::exception_ptr error);

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const std::vector<ASKParameter::ASKButton>& buttons() const { return buttons_; }
    [[nodiscard]] const std::exception_ptr& errorValue() const { return error_; }

    // The case name; the payload cases add their payload in parentheses.
    [[nodiscard]] QString description() const;
    [[nodiscard]] QString progressText() const;

private:
    Kind kind_;
    std::vector<ASKParameter::ASKButton> buttons_;
    std::exception_ptr error_;
};

// Error from anywhere; Ask from Query; Idle from Init or Query; Query from Idle, Query or Retry;
// Ident from Ask, Continue or Retry; Retry and Continue from Query or Ident; Complete from
// Continue; Init, Enable, Disable and Remove never. A refusal is logged.
[[nodiscard]] TransitionVerdict<TransactionState> shouldTransition(const TransactionState& from,
                                                                   const TransactionState& to);

// The text of an error as the engine logs and shows it.
[[nodiscard]] QString errorText(const std::exception_ptr& error);

} // namespace signet
