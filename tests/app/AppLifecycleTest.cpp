/*
 * Checks every ordered pair of lifecycle states. Each row walks a fresh lifecycle from Init to the
 * starting state through accepted steps, then requests the target. The state changes, with exactly
 * one AppLifeCycle log line, only for the nine listed pairs; any other request leaves both the
 * state and the log untouched.
 */
#include "app/AppLifecycle.h"
#include "platform/runtime/Logger.h"

#include <QTest>

using namespace signet;

// Registered so that QTest data columns can hold the state type.
Q_DECLARE_METATYPE(signet::AppLifecycleState)

namespace {

using S = AppLifecycleState;

// The way from Init to each state through the life cycle's own changes.
std::vector<S> pathTo(S state) {
    switch (state) {
    case S::Init:
        return {};
    case S::Active:
        return {S::Active};
    case S::Inactive:
        return {S::Active, S::Inactive};
    case S::Background:
        return {S::Active, S::Inactive, S::Background};
    case S::WakeUp:
        return {S::Active, S::Inactive, S::Background, S::WakeUp};
    case S::Suspended:
        // Suspended and Terminating are both reached from Background, using only pairs from the
        // accepted list.
        return {S::Active, S::Inactive, S::Background, S::Suspended};
    case S::Terminating:
        return {S::Active, S::Inactive, S::Background, S::Terminating};
    }
    // Reached only for a value outside the enumerators; an empty path leaves the lifecycle in
    // Init.
    return {};
}

int transitionLines(const LogCapture& capture) {
    int count = 0;
    for (const LogLine& line : capture.lines())
        if (line.category == QStringLiteral("AppLifeCycle"))
            ++count;
    return count;
}

} // namespace

class AppLifecycleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsInInit();
    void everyPair_data();
    void everyPair();
};

void AppLifecycleTest::startsInInit() {
    AppLifecycle lifecycle;
    QCOMPARE(lifecycle.state(), S::Init);
}

void AppLifecycleTest::everyPair_data() {
    QTest::addColumn<S>("from");
    QTest::addColumn<S>("to");
    QTest::addColumn<bool>("accepted");
    const std::vector<std::pair<S, S>> accepted{
        {S::Init, S::Active},          {S::Active, S::Inactive},        {S::Inactive, S::Background},
        {S::Inactive, S::Active},      {S::WakeUp, S::Active},          {S::Background, S::WakeUp},
        {S::Background, S::Suspended}, {S::Background, S::Terminating}, {S::Suspended, S::Terminating}};
    for (S from : allAppLifecycleStates)
        for (S to : allAppLifecycleStates) {
            // A pair is accepted only if it appears in the list. For example, Active to Background
            // is refused because Inactive has to come between them.
            const bool ok =
                std::find(accepted.begin(), accepted.end(), std::pair{from, to}) != accepted.end();
            QTest::addRow("%s -> %s", qPrintable(text(from)), qPrintable(text(to))) << from << to << ok;
        }
}

void AppLifecycleTest::everyPair() {
    QFETCH(S, from);
    QFETCH(S, to);
    QFETCH(bool, accepted);

    AppLifecycle lifecycle;
    for (S step : pathTo(from))
        lifecycle.request(step);
    QCOMPARE(lifecycle.state(), from);

    LogCapture capture;
    lifecycle.request(to);
    QCOMPARE(lifecycle.state(), accepted ? to : from);
    // One transition line on success, none on a refusal; a refused request must not log.
    QCOMPARE(transitionLines(capture), accepted ? 1 : 0);
    if (accepted) {
        const LogLine line = capture.lines().back();
        QCOMPARE(line.message,
                 QStringLiteral("Transitioned From: ") + text(from) + QStringLiteral(" To: ") + text(to));
        QCOMPARE(line.level, LogLevel::Default);
    }
}

// No application object is made, since the lifecycle needs no event loop or widgets.
QTEST_APPLESS_MAIN(AppLifecycleTest)
#include "AppLifecycleTest.moc"
