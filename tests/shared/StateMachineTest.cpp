/*
 * Tests a state machine template that asks the free function shouldTransition(from, to) for a
 * verdict and tells its owner each change through didTransition. A verdict accepts, refuses or
 * diverts. Rules holds a scriptable verdict and counts the questions. Owner records every notified
 * pair and the state the machine reports during each notification, and runs an optional hook that
 * may request further changes. The tests cover the following: creation asks nothing, refusals
 * change nothing, the state is stored before the owner is told, requests from inside a
 * notification complete first, diversions are judged after the owner returns, and chains are
 * capped.
 */
#include "shared/StateMachine.h"

#include <QTest>

#include <functional>
#include <utility>
#include <vector>

namespace signet {

// Loop and Error exist only for the diversion tests.
enum class Phase { Init, Active, Background, Ident, Query, Complete, Error, Loop };

// A state type with a scripted verdict per change; it counts the questions asked.
struct Rules {
    // Counts calls to shouldTransition; init resets it.
    static inline int asked = 0;
    // Empty means every change is accepted.
    static inline std::function<TransitionVerdict<Phase>(Phase, Phase)> verdict;
};

// Every question passes through here, so asked counts nested requests and diversion targets as
// well as direct requests.
TransitionVerdict<Phase> shouldTransition(const Phase& from, const Phase& to) {
    ++Rules::asked;
    return Rules::verdict ? Rules::verdict(from, to) : TransitionVerdict<Phase>::Accept();
}

// An owner that keeps its machine as a member, as real owners do.
class Owner {
public:
    using StateType = Phase;

    // Construction hands the machine a reference to this owner; per creationAsksAndTellsNobody it
    // neither asks nor tells.
    explicit Owner(Phase initial)
        : machine(initial, *this) {}

    // Records the pair and the machine's current state before running the hook, because the hook
    // may call setState and move the machine on.
    void didTransition(const Phase& from, const Phase& to) {
        seen.emplace_back(from, to);
        stateDuring.push_back(machine.state());
        if (onTransition)
            onTransition(from, to);
    }

    std::vector<std::pair<Phase, Phase>> seen;
    std::vector<Phase> stateDuring;
    std::function<void(Phase, Phase)> onTransition;
    // Declared after the vectors and hook, so they are constructed before the machine receives
    // *this.
    StateMachine<Owner> machine;
};

} // namespace signet

using namespace signet;
using Transition = std::pair<Phase, Phase>;
using Transitions = std::vector<Transition>;

class StateMachineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rules is static, so it is cleared before each test to keep one test's verdict from reaching
    // the next.
    void init() {
        Rules::asked = 0;
        Rules::verdict = nullptr;
    }

    void creationAsksAndTellsNobody() {
        Owner owner(Phase::Init);
        QCOMPARE(owner.machine.state(), Phase::Init);
        QCOMPARE(Rules::asked, 0);
        QVERIFY(owner.seen.empty());
    }

    // One question is asked; the refusal leaves Init stored and tells the owner nothing.
    void refusedRequestChangesNothing() {
        Rules::verdict = [](Phase, Phase) {
            return TransitionVerdict<Phase>::Refuse();
        };
        Owner owner(Phase::Init);
        owner.machine.setState(Phase::Active);
        QCOMPARE(owner.machine.state(), Phase::Init);
        QVERIFY(owner.seen.empty());
        QCOMPARE(Rules::asked, 1);
    }

    // During the notification the machine already reports Active.
    void acceptedRequestStoresBeforeTelling() {
        Owner owner(Phase::Init);
        owner.machine.setState(Phase::Active);
        QCOMPARE(owner.seen, (Transitions{{Phase::Init, Phase::Active}}));
        QCOMPARE(owner.stateDuring, std::vector<Phase>{Phase::Active});
        QCOMPARE(owner.machine.state(), Phase::Active);
    }

    // Setting the current state is still asked and, when accepted, told; refusing from == to
    // suppresses a second notification.
    void requestForTheCurrentStateIsJudgedLikeAnyOther() {
        Owner owner(Phase::Active);
        owner.machine.setState(Phase::Active);
        QCOMPARE(owner.seen, (Transitions{{Phase::Active, Phase::Active}}));

        Rules::verdict = [](Phase from, Phase to) {
            return from == to ? TransitionVerdict<Phase>::Refuse() : TransitionVerdict<Phase>::Accept();
        };
        owner.machine.setState(Phase::Active);
        QCOMPARE(owner.seen.size(), std::size_t(1));
    }

    // Init to Query is told and its hook requests Ident; that notification's hook requests
    // Complete, told as "enter other". Only then does the Query hook resume, by which time the
    // state is Complete, so it records "no".
    void requestFromInsideTheNotificationCompletesFirst() {
        Owner owner(Phase::Init);
        std::vector<QString> events;
        owner.onTransition = [&](Phase from, Phase to) {
            if (to == Phase::Query) {
                events.push_back(QStringLiteral("enter query"));
                owner.machine.setState(Phase::Ident);
                // The nested change ran completely, notification included.
                events.push_back(
                    QStringLiteral("query resumes in ident: ") +
                    (owner.machine.state() == Phase::Ident ? QStringLiteral("yes") : QStringLiteral("no")));
            } else if (to == Phase::Ident) {
                events.push_back(QStringLiteral("enter ident"));
                owner.machine.setState(Phase::Complete);
            } else {
                events.push_back(QStringLiteral("enter other"));
            }
            Q_UNUSED(from);
        };
        owner.machine.setState(Phase::Query);
        QCOMPARE(owner.seen, (Transitions{{Phase::Init, Phase::Query},
                                          {Phase::Query, Phase::Ident},
                                          {Phase::Ident, Phase::Complete}}));
        QCOMPARE(events, (std::vector<QString>{QStringLiteral("enter query"), QStringLiteral("enter ident"),
                                               QStringLiteral("enter other"),
                                               QStringLiteral("query resumes in ident: no")}));
        QCOMPARE(owner.machine.state(), Phase::Complete);
    }

    // The hook's request is judged from Query, so it passes, although Active to Ident directly
    // would be refused.
    void nestedRequestIsJudgedAgainstTheStateJustEntered() {
        // Only Query -> Ident may follow; the nested request from Active is judged from Query.
        Rules::verdict = [](Phase from, Phase to) {
            if (to == Phase::Ident && from != Phase::Query)
                return TransitionVerdict<Phase>::Refuse();
            return TransitionVerdict<Phase>::Accept();
        };
        Owner owner(Phase::Active);
        owner.onTransition = [&](Phase, Phase to) {
            if (to == Phase::Query)
                owner.machine.setState(Phase::Ident);
        };
        owner.machine.setState(Phase::Query);
        QCOMPARE(owner.machine.state(), Phase::Ident);
    }

    // The requested state is stored and told first, then the diversion target is requested as a
    // new change: two notifications.
    void divertGivesTwoNotifications() {
        Rules::verdict = [](Phase, Phase to) {
            return to == Phase::Query ? TransitionVerdict<Phase>::Divert(Phase::Ident)
                                      : TransitionVerdict<Phase>::Accept();
        };
        Owner owner(Phase::Init);
        owner.machine.setState(Phase::Query);
        QCOMPARE(owner.seen, (Transitions{{Phase::Init, Phase::Query}, {Phase::Query, Phase::Ident}}));
        QCOMPARE(owner.machine.state(), Phase::Ident);
    }

    // The refused target is dropped, so the machine stays in Query with one notification.
    void divertToARefusedStateRestsInTheRequestedOne() {
        Rules::verdict = [](Phase, Phase to) {
            if (to == Phase::Query)
                return TransitionVerdict<Phase>::Divert(Phase::Error);
            return to == Phase::Error ? TransitionVerdict<Phase>::Refuse()
                                      : TransitionVerdict<Phase>::Accept();
        };
        Owner owner(Phase::Init);
        owner.machine.setState(Phase::Query);
        QCOMPARE(owner.seen, (Transitions{{Phase::Init, Phase::Query}}));
        QCOMPARE(owner.machine.state(), Phase::Query);
    }

    void divertTargetIsJudgedAfterTheOwnerReturns() {
        // The owner moves on during the notification; the diversion is then judged from there.
        std::vector<Transition> judged;
        // Records each question, so the test can show that the diversion to Complete is judged
        // from Ident, the state the hook moved to.
        Rules::verdict = [&](Phase from, Phase to) {
            judged.emplace_back(from, to);
            return to == Phase::Query ? TransitionVerdict<Phase>::Divert(Phase::Complete)
                                      : TransitionVerdict<Phase>::Accept();
        };
        Owner owner(Phase::Init);
        owner.onTransition = [&](Phase, Phase to) {
            if (to == Phase::Query)
                owner.machine.setState(Phase::Ident);
        };
        owner.machine.setState(Phase::Query);
        QCOMPARE(judged, (Transitions{{Phase::Init, Phase::Query},
                                      {Phase::Query, Phase::Ident},
                                      {Phase::Ident, Phase::Complete}}));
        QCOMPARE(owner.machine.state(), Phase::Complete);
    }

    // Three notifications: Init to Query, Query to Ident, Ident to Complete.
    void divertChainsFollowUntilAccepted() {
        // Query -> Ident -> Complete: each diversion is followed by the next request.
        Rules::verdict = [](Phase, Phase to) {
            if (to == Phase::Query)
                return TransitionVerdict<Phase>::Divert(Phase::Ident);
            if (to == Phase::Ident)
                return TransitionVerdict<Phase>::Divert(Phase::Complete);
            return TransitionVerdict<Phase>::Accept();
        };
        Owner owner(Phase::Init);
        owner.machine.setState(Phase::Query);
        QCOMPARE(owner.seen.size(), std::size_t(3));
        QCOMPARE(owner.machine.state(), Phase::Complete);
    }

    void divertCycleStops() {
        // A state type that diverts for ever is a bug; the machine must not hang on it.
        Rules::verdict = [](Phase, Phase to) {
            // Every verdict diverts, alternating Loop and Error, so only the cap ends the chain:
            // the request plus kMaximumDiversions followed diversions are told.
            return TransitionVerdict<Phase>::Divert(to == Phase::Loop ? Phase::Error : Phase::Loop);
        };
        Owner owner(Phase::Init);
        owner.machine.setState(Phase::Loop);
        QCOMPARE(owner.seen.size(), StateMachine<Owner>::kMaximumDiversions + 1);
    }

    // The machine holds its owner weakly. It keeps the owner alive for the duration of a
    // notification, even after the test drops its last strong reference inside it. After that the
    // owner is gone, and a later setState still updates the state with nobody to tell.
    void sharedOwnerIsKeptForTheNotificationAndDroppedAfter() {
        struct SharedOwner {
            using StateType = Phase;
            std::function<void()> onTransition;
            int calls = 0;
            void didTransition(const Phase&, const Phase&) {
                ++calls;
                if (onTransition)
                    onTransition();
            }
        };
        auto owner = std::make_shared<SharedOwner>();
        std::weak_ptr<SharedOwner> weak = owner;
        // The only strong reference the machine gets is through this weak_ptr.
        StateMachine<SharedOwner> machine(Phase::Init, std::weak_ptr<SharedOwner>(owner));
        bool aliveInside = false;
        owner->onTransition = [&] {
            owner.reset();
            aliveInside = !weak.expired();
        };
        machine.setState(Phase::Active);
        QVERIFY(aliveInside);
        QVERIFY(weak.expired());
        machine.setState(Phase::Background);
        QCOMPARE(machine.state(), Phase::Background);
    }
};

QTEST_GUILESS_MAIN(StateMachineTest)
#include "StateMachineTest.moc"
