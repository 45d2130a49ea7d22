/*
 * Tests Logger and LogCapture together. Categories are named under a fixed prefix, and there is
 * one QLoggingCategory per name even when eight threads race to create it. Debug lines depend on
 * the current Qt filter rules, and lazily built messages are built only when debug is on. A
 * capture records the short category, level and text from any thread, sees only lines logged while
 * it lives, and passes them on to the handler beneath it. Private values print as "<private>"
 * unless SIGNET_LOG_PRIVATE is exactly "1".
 */
#include "platform/runtime/Logger.h"

#include <QLoggingCategory>
#include <QTest>

#include <mutex>
#include <thread>
#include <vector>

using namespace signet;

namespace {

// The handler installed before any capture: LogCapture must pass lines on to it.
std::mutex gForwardedMutex;
// Every message that reaches recordingHandler, in arrival order; written from worker threads as
// well, so every access holds gForwardedMutex.
QStringList gForwarded;
// The handler QtTest had installed, returned by qInstallMessageHandler, so lines still reach the
// normal test output.
QtMessageHandler gQtTestHandler = nullptr;

void recordingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        // The lock is released before forwarding, so the QtTest handler never runs while
        // gForwardedMutex is held.
        std::lock_guard lock(gForwardedMutex);
        gForwarded.push_back(message);
    }
    if (gQtTestHandler)
        gQtTestHandler(type, context, message);
}

} // namespace

class LoggerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every other slot, so recordingHandler lies beneath each LogCapture made later;
    // captureRecordsLevelsFromAnyThread relies on this to see forwarding.
    void initTestCase() { gQtTestHandler = qInstallMessageHandler(recordingHandler); }

    void categoryIsNamedUnderTheBundleIdentifier() {
        const Logger logger("GCMEncrypt");
        // The short name "GCMEncrypt" gains the prefix "com.brackenmoor.signet1."; the Qt category
        // carries the same full name.
        QCOMPARE(logger.category(), QStringLiteral("com.brackenmoor.signet1.GCMEncrypt"));
        QCOMPARE(QString::fromUtf8(logger.qtCategory().categoryName()), logger.category());
    }

    void categoryIsCreatedOncePerName() {
        // Eight threads each store the address of the category for one name; equal addresses show
        // a single object was made despite the race.
        std::vector<const QLoggingCategory*> seen(8);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i] { seen[i] = &Logger("RaceCategory").qtCategory(); });
        for (auto& thread : threads)
            thread.join();
        for (const auto* category : seen)
            QCOMPARE(category, seen.front());
        QVERIFY(&Logger("OtherCategory").qtCategory() != seen.front());
    }

    void debugLinesAreOffUnlessTheRulesEnableThem() {
        const Logger logger("QuietTest");
        LogCapture capture;
        int made = 0;
        // The builder counts its calls, so made shows whether the lazy overload ran it.
        const auto make = [&made] {
            ++made;
            return QStringLiteral("debug detail");
        };
        QVERIFY(!logger.debugEnabled());
        logger.debug(make);
        logger.debug(QStringLiteral("eager detail"));
        // With debug off, neither the lazy nor the eager line was built or captured.
        QCOMPARE(made, 0);
        QVERIFY(capture.lines().empty());

        // A rule naming the full category plus ".debug=true" turns debug on for this category
        // alone.
        QLoggingCategory::setFilterRules(QStringLiteral("com.brackenmoor.signet1.QuietTest.debug=true"));
        logger.debug(make);
        // Rules are cleared at once; debugEnabled being false again at the end shows it follows
        // the current rules instead of remembering them.
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(made, 1);
        QVERIFY(capture.contains(QStringLiteral("debug detail")));
        QVERIFY(!logger.debugEnabled());
    }

    void captureRecordsLevelsFromAnyThread() {
        // Rules are set first so the worker's debug line passes the filter.
        QLoggingCategory::setFilterRules(QStringLiteral("com.brackenmoor.signet1.CaptureTest.debug=true"));
        LogCapture capture;
        const Logger logger("CaptureTest");
        logger.notice(QStringLiteral("default line"));
        logger.info(QStringLiteral("info line"));
        std::thread worker([&] {
            logger.debug(QStringLiteral("debug line"));
            logger.error(QStringLiteral("error line"));
        });
        worker.join();
        // A direct qCInfo on the logger's Qt category is captured like the logger's own calls;
        // qInfo on the default category is not, so capture selects by category.
        qCInfo(logger.qtCategory()) << "direct line";
        qInfo("not ours");

        const auto lines = capture.lines();
        // Five lines: default, info, debug and error from the worker, then the direct line; "not
        // ours" is excluded.
        QCOMPARE(lines.size(), std::size_t(5));
        const std::vector<std::pair<LogLevel, QString>> expected{
            {LogLevel::Default, QStringLiteral("default line")},
            {LogLevel::Info, QStringLiteral("info line")},
            {LogLevel::Debug, QStringLiteral("debug line")},
            {LogLevel::Error, QStringLiteral("error line")},
            {LogLevel::Info, QStringLiteral("direct line")}};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The recorded category is the short name, without the prefix.
            QCOMPARE(lines[i].category, QStringLiteral("CaptureTest"));
            QCOMPARE(lines[i].level, expected[i].first);
            QCOMPARE(lines[i].message, expected[i].second);
        }
        QVERIFY(capture.contains(QStringLiteral("error line")));
        QVERIFY(!capture.contains(QStringLiteral("not ours")));

        // Locked because the worker thread also wrote to gForwarded through the handler.
        std::lock_guard lock(gForwardedMutex);
        QVERIFY(gForwarded.contains(QStringLiteral("info line")));
        QLoggingCategory::setFilterRules(QString());
    }

    void captureSeesOnlyWhatWasLoggedWhileItLived() {
        const Logger logger("CaptureTest");
        logger.info(QStringLiteral("before"));
        LogCapture capture;
        {
            // Nested captures each record "both"; the outer one then also gets "outer only",
            // giving 2 lines, while "before" predates it.
            LogCapture inner;
            logger.info(QStringLiteral("both"));
            QCOMPARE(inner.lines().size(), std::size_t(1));
        }
        logger.info(QStringLiteral("outer only"));
        QCOMPARE(capture.lines().size(), std::size_t(2));
        QVERIFY(!capture.contains(QStringLiteral("before")));
    }

    void privateValues_data() {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("expected");
        // Only the exact value "1" reveals the value; unset, "0" and "yes" all give "<private>".
        QTest::newRow("unset") << QByteArray() << QStringLiteral("<private>");
        QTest::newRow("zero") << QByteArray("0") << QStringLiteral("<private>");
        QTest::newRow("other") << QByteArray("yes") << QStringLiteral("<private>");
        QTest::newRow("one") << QByteArray("1") << QStringLiteral("sqrl://example.com/?nut=abc");
    }

    void privateValues() {
        QFETCH(QByteArray, setting);
        QFETCH(QString, expected);
        // A null QByteArray stands for an unset variable, which qunsetenv ensures.
        if (setting.isNull())
            qunsetenv("SIGNET_LOG_PRIVATE");
        else
            qputenv("SIGNET_LOG_PRIVATE", setting);
        LogCapture capture;
        const Logger logger("URLOpen");
        logger.info(QStringLiteral("Opening %1")
                        .arg(Logger::privateValue(QStringLiteral("sqrl://example.com/?nut=abc"))));
        // Unset before the check, so a failing row does not leave the variable set for later rows.
        qunsetenv("SIGNET_LOG_PRIVATE");
        QVERIFY(capture.contains(QStringLiteral("Opening ") + expected));
    }
};

QTEST_GUILESS_MAIN(LoggerTest)
#include "LoggerTest.moc"
