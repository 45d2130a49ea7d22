/*
 * Tests EnScrypt key stretching against a chain built directly with libsodium's scrypt. In that
 * chain each iteration uses the previous output as its salt, and all outputs are XORed together.
 * forIterations runs a fixed count; forSeconds runs until an injected clock passes a budget and
 * reports its iteration count, so the same key can be rebuilt by count. Progress is observed in
 * two ways: ProgressReports records indicator notifications posted during a call, and TkProgress
 * parents show how a call attaches a child node and hands its unit back. Refused arguments,
 * cancellation, logging and each available scrypt core are covered as well.
 */
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTest>

#include "identity/EnScrypt.h"
#include "identity/ProgressIndicator.h"
#include "identity/ScryptWorkspace.h"

#include "platform/runtime/Logger.h"
#include "platform/runtime/NotificationCenter.h"
#include "shared/TkProgress.h"

#include <mutex>
#include <sodium.h>
#include <vector>

using namespace signet;

namespace {

// EnScrypt's default parameters, so the reference scrypt below uses the same N, r and p as the
// library's own defaults.
constexpr int N = EnScrypt::defaultN;
constexpr int R = EnScrypt::defaultR;
constexpr int P = EnScrypt::defaultP;

// Reference scrypt through libsodium's low-level call, giving 32 bytes. When libsodium refuses the
// parameters it returns an empty array, so a comparison against it fails instead of matching.
QByteArray scrypt(const QByteArray& password, const QByteArray& salt, int n = N, int r = R, int p = P) {
    QByteArray out(32, '\0');
    const int rc = crypto_pwhash_scryptsalsa208sha256_ll(
        reinterpret_cast<const uint8_t*>(password.constData()), static_cast<std::size_t>(password.size()),
        reinterpret_cast<const uint8_t*>(salt.constData()), static_cast<std::size_t>(salt.size()),
        static_cast<uint64_t>(n), static_cast<uint32_t>(r), static_cast<uint32_t>(p),
        reinterpret_cast<uint8_t*>(out.data()), static_cast<std::size_t>(out.size()));
    return rc == 0 ? out : QByteArray();
}

// XORs b into a byte by byte; b must be at least as long as a, which holds here because every
// input is a 32-byte scrypt output.
QByteArray xored(QByteArray a, const QByteArray& b) {
    for (qsizetype i = 0; i < a.size(); ++i) {
        a[i] = static_cast<char>(a[i] ^ b[i]);
    }
    return a;
}

// An absent key becomes an empty array, so a failed derivation compares unequal to any real key.
QByteArray plain(const std::optional<SecureBytes>& key) {
    return key ? key->toUnsecuredByteArray() : QByteArray();
}

QByteArray plain(const SecureBytes& key) {
    return key.toUnsecuredByteArray();
}

// A key with the scrypt core that made it, so that a failure names the core.
QByteArray tagged(ScryptWorkspace::Core core, const QByteArray& key) {
    return QByteArray(ScryptWorkspace::coreName(core)) + ": " + key.toHex();
}

// Collects the fractions posted while it lives.
class ProgressReports {
public:
    // observation_ holds the subscription for the object's lifetime. onReport runs inside the
    // notification callback, which lets a test act in the middle of a derivation, for example by
    // cancelling its parent node.
    explicit ProgressReports(std::function<void()> onReport = {})
        : onReport_(std::move(onReport))
        , observation_(NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(precentProgressIndicatorName), [this](const Notification& notification) {
                  // any_cast on a pointer gives null for a payload of another type, so such a
                  // payload is recorded as malformed instead of throwing.
                  const auto* payload = std::any_cast<ProgressIndicatorPayload>(&notification.object);
                  std::lock_guard lock(mutex_);
                  if (payload == nullptr) {
                      malformed_ = true;
                      return;
                  }
                  // A missing fraction is stored as -1 so it fails any comparison with expected
                  // fractions; each payload that carries text counts against wellFormed.
                  fractions_.push_back(payload->first.value_or(-1.0f));
                  texts_ += payload->second.has_value() ? 1 : 0;
                  if (onReport_) {
                      onReport_();
                  }
              })) {}

    [[nodiscard]] std::vector<float> fractions() const {
        std::lock_guard lock(mutex_);
        return fractions_;
    }
    // Well formed means every payload had the expected type and none carried text.
    [[nodiscard]] bool wellFormed() const { return !malformed_ && texts_ == 0; }

private:
    mutable std::mutex mutex_;
    std::function<void()> onReport_;
    std::vector<float> fractions_;
    int texts_ = 0;
    bool malformed_ = false;
    NotificationObservation observation_;
};

// A clock that moves on by a fixed step each time it is read.
EnScrypt::Clock steppingClock(std::chrono::milliseconds step) {
    // The shared pointer lets every copy of the returned callable advance the same time point. The
    // first read gives the initial value, and each later read is one step further on.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    return [now, step] {
        const auto current = *now;
        *now += step;
        return current;
    };
}

} // namespace

class EnScryptTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    void publicVector();
    void everyCoreGivesTheSameKey();
    void oneIterationIsScrypt_data();
    void oneIterationIsScrypt();
    void twoIterationsChainAndXor();
    void refusedArguments_data();
    void refusedArguments();
    void countedProgress();
    void progressNodeGainsOneUnit();
    void failedCallStillAddsTheUnit();
    void timedFormStopsAfterTheBudget();
    void slowIterationStillCountsOnce();
    void timedKeyIsRederivedByCount();
    void logsTotals();
    void cancelledNodeStopsTheRun();
    void countAboveTheBoundIsRefused();
};

void EnScryptTest::publicVector() {
    // Published EnScrypt value for the empty password and salt at N=512, r=256, p=1.
    const QByteArray published =
        QByteArray::fromHex("a8ea62a6e1bfd20e4275011595307aa302645c1801600ef5cd79bf9d884d911c");
    // The default core runs first, then each core is forced in turn; tagged makes a mismatch name
    // the core that differed.
    QCOMPARE(plain(EnScrypt::forIterations(1, QByteArray(), QByteArray(), N, R, P)), published);
    for (const auto core : ScryptWorkspace::availableCores()) {
        QCOMPARE(tagged(core, plain(EnScrypt::forIterations(1, QByteArray(), QByteArray(), N, R, P, nullptr,
                                                            core))),
                 tagged(core, published));
    }
}

void EnScryptTest::everyCoreGivesTheSameKey() {
    // Forcing each core the processor runs gives libsodium's chain, counted or timed.
    const QByteArray password("pw");
    const QByteArray salt(16, '\x01');
    const QByteArray first = scrypt(password, salt);
    const QByteArray counted = xored(first, scrypt(password, first));
    for (const auto core : ScryptWorkspace::availableCores()) {
        QCOMPARE(tagged(core, plain(EnScrypt::forIterations(2, password, salt, N, R, P, nullptr, core))),
                 tagged(core, counted));
        // With 600 ms steps, elapsed time is 0.6 s after the first iteration and 1.2 s after the
        // second. The 1 s budget therefore stops at 2 iterations, and the key must equal the
        // counted one.
        const auto timed = EnScrypt::forSeconds(1, password, salt, N, R, P, nullptr,
                                                steppingClock(std::chrono::milliseconds(600)), core);
        QVERIFY(timed.has_value());
        QCOMPARE(timed->iterations, 2);
        QCOMPARE(tagged(core, plain(timed->key)), tagged(core, counted));
    }
}

void EnScryptTest::oneIterationIsScrypt_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::newRow("password and 16-byte salt")
        << QByteArray("correct horse") << QByteArray::fromHex("00112233445566778899aabbccddeeff");
    QTest::newRow("empty password") << QByteArray() << QByteArray(16, '\x7f');
    // A 200-byte password and a one-byte salt check that both lengths are passed through
    // unchanged.
    QTest::newRow("long password") << QByteArray(200, 'p') << QByteArray("s");
}

void EnScryptTest::oneIterationIsScrypt() {
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QCOMPARE(plain(EnScrypt::forIterations(1, password, salt, N, R, P)), scrypt(password, salt));
}

void EnScryptTest::twoIterationsChainAndXor() {
    const QByteArray password("pw");
    const QByteArray salt(16, '\x01');
    const QByteArray first = scrypt(password, salt);
    const QByteArray second = scrypt(password, first);
    QCOMPARE(plain(EnScrypt::forIterations(2, password, salt, N, R, P)), xored(first, second));
    // Small parameters follow the same chain.
    const QByteArray s1 = scrypt(password, salt, 16, 1, 1);
    const QByteArray s2 = scrypt(password, s1, 16, 1, 1);
    const QByteArray s3 = scrypt(password, s2, 16, 1, 1);
    // With N=16, r=1, p=1 a three-step chain runs quickly and shows that the XOR covers every
    // iteration, not just two.
    QCOMPARE(plain(EnScrypt::forIterations(3, password, salt, 16, 1, 1)), xored(xored(s1, s2), s3));
}

void EnScryptTest::refusedArguments_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("p");
    // Each row breaks one rule: a count below 1, an N that is 1, negative or not a power of two,
    // an r of 0, or a negative p.
    QTest::newRow("no iterations") << 0 << N << R << P;
    QTest::newRow("negative iterations") << -4 << N << R << P;
    QTest::newRow("N not a power of two") << 1 << 500 << R << P;
    QTest::newRow("N of 1") << 1 << 1 << R << P;
    QTest::newRow("negative N") << 1 << -512 << R << P;
    QTest::newRow("r of 0") << 1 << N << 0 << P;
    QTest::newRow("negative p") << 1 << N << R << -1;
}

void EnScryptTest::refusedArguments() {
    QFETCH(int, count);
    QFETCH(int, n);
    QFETCH(int, r);
    QFETCH(int, p);
    ProgressReports reports;
    QVERIFY(!EnScrypt::forIterations(count, QByteArray("pw"), QByteArray("salt"), n, r, p).has_value());
    // The count rows give forSeconds a budget of 0; the other rows give it 1, so only the bad
    // scrypt parameters cause the refusal.
    QVERIFY(
        !EnScrypt::forSeconds(count < 1 ? 0 : 1, QByteArray("pw"), QByteArray("salt"), n, r, p).has_value());
    // A refused call posts no progress, so validation happens before any iteration starts.
    QVERIFY(reports.fractions().empty());
}

void EnScryptTest::countedProgress() {
    ProgressReports reports;
    QVERIFY(EnScrypt::forIterations(3, QByteArray("pw"), QByteArray("salt"), 16, 1, 1).has_value());
    QVERIFY(reports.wellFormed());
    // Counted progress is the finished iteration over the count: 1/3, then 2/3, then 1.
    QCOMPARE(reports.fractions(), (std::vector<float>{1.0f / 3.0f, 2.0f / 3.0f, 1.0f}));
}

void EnScryptTest::progressNodeGainsOneUnit() {
    // The parent starts with 2 units; the call adds one unit for its child, which is why every
    // report sees a total of 3.
    const auto parent = TkProgress::create(2);
    std::vector<std::int64_t> parentTotals;
    std::vector<std::int64_t> childCounts;
    ProgressReports reports([&] {
        parentTotals.push_back(parent->totalUnitCount());
        const auto children = parent->children();
        // -1 marks a report seen after the child has left the tree.
        childCounts.push_back(children.empty() ? -1 : children.front()->completedUnitCount());
        if (!children.empty()) {
            // The child takes one unit of the parent and counts to 100, so fractions of 1/3 and
            // 2/3 become 33 and 66.
            QCOMPARE(children.front()->portionOfParent(), 1);
            QCOMPARE(children.front()->totalUnitCount(), 100);
        }
    });
    QVERIFY(EnScrypt::forIterations(3, QByteArray("pw"), QByteArray("salt"), 16, 1, 1, parent).has_value());
    QCOMPARE(parentTotals, (std::vector<std::int64_t>{3, 3, 3}));
    // The last iteration completes the child, which leaves the tree and hands its unit to the parent.
    QCOMPARE(childCounts, (std::vector<std::int64_t>{33, 66, -1}));
    // The completed child's single unit now counts as done on the parent.
    QCOMPARE(parent->completedUnitCount(), 1);
    QVERIFY(parent->children().empty());
}

void EnScryptTest::failedCallStillAddsTheUnit() {
    const auto parent = TkProgress::create(2);
    // Even a refused call grows the parent's total by one and leaves a child with nothing
    // completed.
    QVERIFY(!EnScrypt::forIterations(0, QByteArray("pw"), QByteArray("salt"), 16, 1, 1, parent).has_value());
    QCOMPARE(parent->totalUnitCount(), 3);
    QCOMPARE(parent->children().size(), std::size_t{1});
    QCOMPARE(parent->children().front()->completedUnitCount(), 0);
    // A second refused call, this time the timed form, adds another unit, bringing the total to 4.
    QVERIFY(!EnScrypt::forSeconds(0, QByteArray("pw"), QByteArray("salt"), 16, 1, 1, parent).has_value());
    QCOMPARE(parent->totalUnitCount(), 4);
}

void EnScryptTest::timedFormStopsAfterTheBudget() {
    ProgressReports reports;
    // A parent with 0 units ends with 1 total and 1 completed, so a successful timed call adds its
    // unit and hands it back.
    const auto parent = TkProgress::create(0);
    const auto timed = EnScrypt::forSeconds(1, QByteArray("pw"), QByteArray("salt"), 16, 1, 1, parent,
                                            steppingClock(std::chrono::milliseconds(400)));
    QVERIFY(timed.has_value());
    // Elapsed 0.4, 0.8, then 1.2 s: the iteration that passes the budget is finished and counted.
    QCOMPARE(timed->iterations, 3);
    // Timed progress is elapsed time over the budget, capped at 1: 1.2 s over a 1 s budget is
    // reported as 1.0.
    QCOMPARE(reports.fractions(), (std::vector<float>{0.4f, 0.8f, 1.0f}));
    QCOMPARE(plain(EnScrypt::forIterations(3, QByteArray("pw"), QByteArray("salt"), 16, 1, 1)),
             plain(timed->key));
    QCOMPARE(parent->totalUnitCount(), 1);
    QCOMPARE(parent->completedUnitCount(), 1);
}

void EnScryptTest::slowIterationStillCountsOnce() {
    // A 2 s step passes the budget during the first iteration, which still completes, so the key
    // is a single scrypt.
    const auto timed = EnScrypt::forSeconds(1, QByteArray("pw"), QByteArray("salt"), 16, 1, 1, nullptr,
                                            steppingClock(std::chrono::seconds(2)));
    QVERIFY(timed.has_value());
    QCOMPARE(timed->iterations, 1);
    QCOMPARE(plain(timed->key), scrypt("pw", "salt", 16, 1, 1));
}

void EnScryptTest::timedKeyIsRederivedByCount() {
    const QByteArray password("a real password");
    const QByteArray salt = QByteArray::fromHex("0f0e0d0c0b0a09080706050403020100");
    // This uses the real clock, so the iteration count varies by machine. The test checks only
    // that the count is at least one and that counting that many iterations reproduces the key.
    const auto timed = EnScrypt::forSeconds(1, password, salt, N, R, P);
    QVERIFY(timed.has_value());
    QVERIFY(timed->iterations >= 1);
    QCOMPARE(timed->key.size(), EnScrypt::keyBytes);
    QCOMPARE(plain(EnScrypt::forIterations(timed->iterations, password, salt, N, R, P)), plain(timed->key));
}

void EnScryptTest::logsTotals() {
    {
        // Without debug rules, the total is logged but no debug-level line appears.
        LogCapture quiet;
        QVERIFY(EnScrypt::forIterations(2, QByteArray("pw"), QByteArray("salt"), 16, 1, 1).has_value());
        QVERIFY(quiet.contains("Total scrypt Iterations: 2"));
        for (const LogLine& line : quiet.lines())
            QVERIFY2(line.level != LogLevel::Debug, qPrintable(line.message));
    }
    // Per-iteration lines are debug lines, off unless the logging rules ask for them.
    QLoggingCategory::setFilterRules(QStringLiteral("com.brackenmoor.signet1.*.debug=true"));
    // The guard restores the default filter rules even when a check fails and returns early, so
    // later tests see the default rules.
    const auto resetRules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    LogCapture capture;
    QVERIFY(EnScrypt::forIterations(2, QByteArray("pw"), QByteArray("salt"), 16, 1, 1).has_value());
    QVERIFY(capture.contains("Total scrypt Iterations: 2"));
    QVERIFY(EnScrypt::forSeconds(1, QByteArray("pw"), QByteArray("salt"), 16, 1, 1, nullptr,
                                 steppingClock(std::chrono::milliseconds(600)))
                .has_value());
    // With 600 ms steps against a 1 s budget the timed run does 2 iterations, and its summary line
    // also names the budget.
    QVERIFY(capture.contains("Total scrypt Iterations: 2 in 1 seconds"));
    bool sawIterationLine = false;
    for (const LogLine& line : capture.lines()) {
        // After the first of two counted iterations, the logged fraction is 0.5.
        sawIterationLine = sawIterationLine || line.message == "IterationCount: 1, PercentComplete: 0.500000";
        // No log line may contain the password.
        QVERIFY(!line.message.contains("pw"));
    }
    QVERIFY(sawIterationLine);
}

void EnScryptTest::cancelledNodeStopsTheRun() {
    // The parent is cancelled from inside the second iteration's report; no third one runs.
    for (const bool timed : {false, true}) {
        const auto parent = TkProgress::create(1);
        int seen = 0;
        ProgressReports reports([&] {
            // Cancelling during the second report must stop the run before a third iteration, for
            // both the counted and the timed form.
            if (++seen == 2) {
                parent->cancel();
            }
        });
        const QByteArray password("pw");
        const QByteArray salt("salt");
        const bool gaveKey = timed
                                 ? EnScrypt::forSeconds(1, password, salt, 16, 1, 1, parent,
                                                        steppingClock(std::chrono::milliseconds(100)))
                                       .has_value()
                                 : EnScrypt::forIterations(10, password, salt, 16, 1, 1, parent).has_value();
        // A cancelled run gives no key, even though some iterations were completed.
        QVERIFY(!gaveKey);
        QCOMPARE(reports.fractions().size(), std::size_t{2});
    }
    // A node cancelled before the call runs no iteration at all.
    const auto cancelled = TkProgress::create(1);
    cancelled->cancel();
    ProgressReports reports;
    // A node already cancelled is refused before the first iteration, so no progress is posted.
    QVERIFY(!EnScrypt::forIterations(1, QByteArray("pw"), QByteArray("salt"), 16, 1, 1, cancelled));
    QVERIFY(reports.fractions().empty());
}

void EnScryptTest::countAboveTheBoundIsRefused() {
    ProgressReports reports;
    // One above maximumIterations is refused up front, with no progress posted.
    QVERIFY(!EnScrypt::forIterations(EnScrypt::maximumIterations + 1, QByteArray("pw"), QByteArray("salt"),
                                     16, 1, 1));
    QVERIFY(reports.fractions().empty());
}

QTEST_GUILESS_MAIN(EnScryptTest)
#include "EnScryptTest.moc"
