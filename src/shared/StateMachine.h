#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace signet {

// A state type's answer to a requested change.
template <typename State> class TransitionVerdict {
public:
    enum class Kind { Accept, Refuse, Divert };

    static TransitionVerdict Accept() { return TransitionVerdict(Kind::Accept, std::nullopt); }
    static TransitionVerdict Refuse() { return TransitionVerdict(Kind::Refuse, std::nullopt); }
    // The requested state becomes current, then next is requested in its turn.
    static TransitionVerdict Divert(State next) { return TransitionVerdict(Kind::Divert, std::move(next)); }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const std::optional<State>& next() const { return next_; }

private:
    TransitionVerdict(Kind kind, std::optional<State> next)
        : kind_(kind)
        , next_(std::move(next)) {}
    Kind kind_;
    std::optional<State> next_;
};

// A state type judges every change through a free function found by argument-dependent lookup:
//   TransitionVerdict<S> shouldTransition(const S& from, const S& to);
// so plain enums can be state types too. Its answer depends only on the two states.
// (<concepts> is avoided: moc cannot parse it, and owners are often QObjects.)
template <typename S>
concept StateMachineDataSource = std::is_copy_constructible_v<S> && std::is_copy_assignable_v<S> &&
    requires(const S& from, const S& to) {
    requires std::is_same_v<decltype(shouldTransition(from, to)), TransitionVerdict<S>>;
};

// The owner of a state machine: names its StateType and is told of every change that happens.
template <typename D>
concept StateMachineDelegate = StateMachineDataSource<typename D::StateType> &&
    requires(D& delegate, const typename D::StateType& state) {
    delegate.didTransition(state, state);
};

// Holds one owner's current state. The state type accepts, refuses or diverts each requested
// change; the new state is stored before the owner is told, and the owner may request a further
// change from inside didTransition (it is carried out completely before the outer call resumes).
// No lock: each owner writes its machine from one context at a time. The owner usually keeps the
// machine as a member, so the delegate concept is checked where the owner is complete.
template <typename Delegate> class StateMachine {
public:
    using State = typename Delegate::StateType;

    // A diversion chain that has not come to rest after this many steps is a cycle in the state
    // type; the machine stops there rather than spin for ever.
    static constexpr std::size_t kMaximumDiversions = 1000;

    // The owner is held without ownership; it must outlive the machine (it normally owns it).
    StateMachine(State initial, Delegate& delegate)
        : state_(std::move(initial))
        , delegate_(&delegate) {
        static_assert(StateMachineDelegate<Delegate>);
    }
    // For an owner managed by std::shared_ptr: it is kept alive for the length of each
    // notification, and not told once it is gone.
    StateMachine(State initial, std::weak_ptr<Delegate> delegate)
        : state_(std::move(initial))
        , weakDelegate_(std::move(delegate))
        , usesWeakDelegate_(true) {
        static_assert(StateMachineDelegate<Delegate>);
    }

    [[nodiscard]] State state() const { return state_; }

    void setState(State requested) {
        for (std::size_t step = 0; step <= kMaximumDiversions; ++step) {
            const TransitionVerdict<State> verdict =
                shouldTransition(std::as_const(state_), std::as_const(requested));
            if (verdict.kind() == TransitionVerdict<State>::Kind::Refuse)
                return;
            State previous = std::exchange(state_, requested);
            notify(previous, requested);
            if (verdict.kind() != TransitionVerdict<State>::Kind::Divert || !verdict.next())
                return;
            // The next request is judged against whatever is current once the owner has returned.
            requested = *verdict.next();
        }
    }

private:
    void notify(const State& from, const State& to) {
        if (!usesWeakDelegate_) {
            delegate_->didTransition(from, to);
            return;
        }
        if (auto delegate = weakDelegate_.lock())
            delegate->didTransition(from, to);
    }

    State state_;
    Delegate* delegate_ = nullptr;
    std::weak_ptr<Delegate> weakDelegate_;
    bool usesWeakDelegate_ = false;
};

} // namespace signet
