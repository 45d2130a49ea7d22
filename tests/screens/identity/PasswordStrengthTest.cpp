/*
 * Tests password rating through PasswordStrength::evaluate and PasswordStrengthEstimator, which
 * run a script that defines a zxcvbn function and turn what it returns into a Score plus an
 * optional warning and suggestions. Table rows check known scores, including text that would break
 * out of the call if it were pasted into script source. Other tests check the feedback strings,
 * check that a reused estimator rates like a fresh one in any order, and check that rating works
 * off the main thread. Every unusable script rates as std::nullopt. Raw values map to Score only
 * within 0..4.
 */
#include "screens/identity/PasswordStrength.h"
#include "screens/identity/PasswordStrengthEstimator.h"

#include <QTest>
#include <QThread>

#include <future>

using namespace signet;
using Score = PasswordStrength::Score;

// Registers std::optional<Score> as a metatype so it can be a QTest column type and be read back
// by QFETCH.
Q_DECLARE_METATYPE(std::optional<signet::PasswordStrength::Score>)

class PasswordStrengthTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scores_data();
    void scores();
    void feedbackTexts();
    void keptEstimatorRatesLikeFreshOnes();
    void otherThreadsRateToo();
    void unusableScripts_data();
    void unusableScripts();
    void scoreRawValues();
};

void PasswordStrengthTest::scores_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<std::optional<Score>>("score");
    // Scores as zxcvbn 4.4.2 gives them.
    QTest::newRow("common") << "password" << std::optional(Score::TooGuessable);
    QTest::newRow("substitutions") << "Tr0ub4dour&3" << std::optional(Score::SomewhatGuessable);
    QTest::newRow("four words") << "correct horse battery staple" << std::optional(Score::VeryUngessable);
    // An empty password still gets a result, with the lowest score, rather than std::nullopt.
    QTest::newRow("empty") << "" << std::optional(Score::TooGuessable);
    // Were the text pasted into script source, these would end the call or run code of their own.
    QTest::newRow("quotes") << "it's \"quoted\"'); throw 1; ('" << std::optional(Score::VeryUngessable);
    // Backslashes and escape-like sequences must reach the script as literal characters, or the
    // score would change.
    QTest::newRow("backslash") << "\\\\x27\\u0027 back\\slash" << std::optional(Score::VeryUngessable);
    QTest::newRow("newline") << "first line\nsecond line\r\n" << std::optional(Score::VeryUngessable);
}

void PasswordStrengthTest::scores() {
    QFETCH(QString, password);
    QFETCH(std::optional<Score>, score);
    const auto result = PasswordStrength::evaluate(password);
    QVERIFY(result);
    // The score is wrapped in std::optional so that both sides of QCOMPARE have the column's type.
    QCOMPARE(std::optional(result->score), score);
}

void PasswordStrengthTest::feedbackTexts() {
    const auto common = PasswordStrength::evaluate(QStringLiteral("password"));
    QVERIFY(common);
    QCOMPARE(common->warning, QStringLiteral("This is a top-10 common password"));
    // The list of suggestions reads as its elements joined by commas.
    const auto substituted = PasswordStrength::evaluate(QStringLiteral("Tr0ub4dour&3"));
    QVERIFY(substituted && substituted->suggestions);
    // Three suggestions are expected here, and the count holds only while no suggestion contains a
    // comma itself.
    QCOMPARE(substituted->suggestions->split(QLatin1Char(',')).size(), 3);
    QVERIFY(substituted->suggestions->contains(QStringLiteral("Capitalization doesn't help very much")));
    // This password draws suggestions but no warning, so the warning compares equal to an empty
    // QString.
    QCOMPARE(substituted->warning, QString());
}

void PasswordStrengthTest::keptEstimatorRatesLikeFreshOnes() {
    // A fresh estimator costs about a second here, so the table is short but covers each score.
    const QStringList passwords = {"password",
                                   "qwerty123",
                                   "Tr0ub4dour&3",
                                   "1992-05-17 ab",
                                   "correct horse battery staple",
                                   "",
                                   "\u00e9t\u00e9 \u20ac \u4e2d\u6587"};
    // One estimator is reused for every rating, while a fresh estimator is built per password to
    // give the reference result.
    PasswordStrengthEstimator kept;
    std::vector<std::optional<PasswordStrength::Result>> freshResults;
    for (const QString& password : passwords) {
        freshResults.push_back(PasswordStrengthEstimator().rate(password));
        QVERIFY2(freshResults.back(), qPrintable(password));
        // The whole Result is compared, with score, warning and suggestions, so Result must
        // support equality.
        QCOMPARE(kept.rate(password), freshResults.back());
    }
    // Rating a second time, in another order, changes nothing: the script keeps no state.
    for (qsizetype i = passwords.size() - 1; i >= 0; --i) {
        QCOMPARE(kept.rate(passwords[i]), freshResults[i]);
        // The shared evaluate entry point must agree with both estimators.
        QCOMPARE(PasswordStrength::evaluate(passwords[i]), freshResults[i]);
    }
}

void PasswordStrengthTest::otherThreadsRateToo() {
    const auto onMain = PasswordStrength::evaluate(QStringLiteral("Tr0ub4dour&3"));
    auto future = std::async(std::launch::async, [] {
        // Q_ASSERT checks, in debug builds only, that the lambda really runs off the main thread.
        Q_ASSERT(QThread::currentThread() != QCoreApplication::instance()->thread());
        return PasswordStrength::evaluate(QStringLiteral("Tr0ub4dour&3"));
    });
    // get() blocks until the worker finishes, then the worker's result must equal the main
    // thread's.
    QCOMPARE(future.get(), onMain);
}

void PasswordStrengthTest::unusableScripts_data() {
    QTest::addColumn<std::optional<QByteArray>>("script");
    // No script at all: the estimator is constructed from an empty optional.
    QTest::newRow("missing") << std::optional<QByteArray>();
    QTest::newRow("does not run") << std::optional<QByteArray>(
        "function zxcvbn(p) { return {score: 1}; } )(");
    QTest::newRow("no function") << std::optional<QByteArray>("var x = 1;");
    QTest::newRow("throws") << std::optional<QByteArray>("function zxcvbn(p) { throw new Error(p); }");
    QTest::newRow("no value") << std::optional<QByteArray>("function zxcvbn(p) { }");
    QTest::newRow("no score") << std::optional<QByteArray>("function zxcvbn(p) { return {feedback: {}}; }");
    // Scores 5 and -1 fall outside the accepted 0..4 range, as scoreRawValues shows for
    // scoreFromRawValue.
    QTest::newRow("score 5") << std::optional<QByteArray>("function zxcvbn(p) { return {score: 5}; }");
    QTest::newRow("score -1") << std::optional<QByteArray>("function zxcvbn(p) { return {score: -1}; }");
    QTest::newRow("score text") << std::optional<QByteArray>(
        "function zxcvbn(p) { return {score: 'high'}; }");
}

void PasswordStrengthTest::unusableScripts() {
    QFETCH(std::optional<QByteArray>, script);
    // The estimator takes the script as std::optional<QByteArray>, so the "missing" row passes
    // nullopt.
    PasswordStrengthEstimator estimator(script);
    // Each unusable case yields std::nullopt rather than a default or clamped score.
    QCOMPARE(estimator.rate(QStringLiteral("password")), std::nullopt);
}

void PasswordStrengthTest::scoreRawValues() {
    // Each raw value 0..4 maps to the Score whose integer value is the same number.
    for (int raw = 0; raw <= 4; ++raw)
        QCOMPARE(static_cast<int>(*PasswordStrength::scoreFromRawValue(raw)), raw);
    QCOMPARE(PasswordStrength::scoreFromRawValue(-1), std::nullopt);
    QCOMPARE(PasswordStrength::scoreFromRawValue(5), std::nullopt);
    // Feedback is optional: a script without it still gives the score.
    PasswordStrengthEstimator bare(QByteArray("function zxcvbn(p) { return {score: 3}; }"));
    // Raw score 3 becomes SafelyUnguessable, and both feedback fields are left empty ({}).
    QCOMPARE(bare.rate(QStringLiteral("x")), (PasswordStrength::Result{Score::SafelyUnguessable, {}, {}}));
}

QTEST_GUILESS_MAIN(PasswordStrengthTest)
#include "PasswordStrengthTest.moc"
