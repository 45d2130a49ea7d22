/*
 * Checks the logging names and the version text. Each shared LogCategory logger must carry a
 * category of the subsystem, a dot and its own name, and must be one object shared with any logger
 * made under that name. Loggers made from two threads at once must also come out as one object.
 * SQRLConstants::versionString is checked by swapping two Info values of the main bundle,
 * including absent and wrongly typed values, and putting them back afterwards.
 */
#include "shared/LogCategories.h"
#include "shared/SQRLConstants.h"

#include "platform/runtime/Bundle.h"

#include <QLoggingCategory>
#include <QTest>

#include <thread>

using namespace signet;

using CategoryAccessor = const Logger& (*)();
// Both registrations let QTest data columns hold function pointers and std::any values. The
// std::any columns can carry a missing value or a value of the wrong type.
Q_DECLARE_METATYPE(CategoryAccessor)
Q_DECLARE_METATYPE(std::any)

class LogCategoriesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void subsystemIsTheBundleIdentifier() {
        // Every category below is built from this value, so a change here renames all of them.
        QCOMPARE(logSubsystem(), QStringLiteral("com.brackenmoor.signet1"));
    }

    void sharedCategories_data() {
        QTest::addColumn<CategoryAccessor>("accessor");
        QTest::addColumn<QString>("name");
// The stringised accessor name is both the row tag and the expected category suffix, so an
// accessor and its category name must be spelt alike.
#define ROW(name) QTest::newRow(#name) << CategoryAccessor(&LogCategory::name) << QStringLiteral(#name)
        ROW(enScryptIterations);
        ROW(enScryptTime);
        ROW(GCMEncrypt);
        ROW(GCMDecrypt);
        ROW(AppLifeCycle);
        ROW(NetworkReashability);
        ROW(IDBackup);
        ROW(S4Identity);
        ROW(InsecureStorage);
        ROW(SecureStorage);
        ROW(URLOpen);
        ROW(TransactionState);
        ROW(QueryAction);
        ROW(IdentAction);
        ROW(S4Type1);
        ROW(S4Type2);
#undef ROW
    }

    void sharedCategories() {
        QFETCH(CategoryAccessor, accessor);
        QFETCH(QString, name);
        // Example: IdentAction must have the category logSubsystem() + ".IdentAction".
        QCOMPARE(accessor().category(), logSubsystem() + QLatin1Char('.') + name);
        QCOMPARE(&accessor(), &accessor());
        // A component making its own logger of that name shares the category object.
        QCOMPARE(&Logger(name.toUtf8().constData()).qtCategory(), &accessor().qtCategory());
    }

    // Both threads may be first to ask for IdentAction. They must still get one logger, whose
    // category carries the subsystem prefix.
    void categoriesCreatedFromTwoThreadsAtOnce() {
        const Logger* first = nullptr;
        const Logger* second = nullptr;
        std::thread a([&] { first = &LogCategory::IdentAction(); });
        std::thread b([&] { second = &LogCategory::IdentAction(); });
        a.join();
        b.join();
        QCOMPARE(first, second);
        QVERIFY(first->category().startsWith(logSubsystem()));
    }

    void versionString_data() {
        QTest::addColumn<std::any>("shortVersion");
        QTest::addColumn<std::any>("build");
        QTest::addColumn<QString>("expected");
        // Example: "1.0" and "7" give " 1.0 (7)", a leading blank, the short version, a blank and
        // the build in parentheses. Any value that is absent or not a string gives an empty
        // result.
        QTest::newRow("both texts") << std::any(QStringLiteral("1.0")) << std::any(QStringLiteral("7"))
                                    << QStringLiteral(" 1.0 (7)");
        QTest::newRow("longer") << std::any(QStringLiteral("2.1")) << std::any(QStringLiteral("57"))
                                << QStringLiteral(" 2.1 (57)");
        QTest::newRow("build missing") << std::any(QStringLiteral("1.0")) << std::any() << QString();
        QTest::newRow("short missing") << std::any() << std::any(QStringLiteral("7")) << QString();
        QTest::newRow("both missing") << std::any() << std::any() << QString();
        QTest::newRow("build a number") << std::any(QStringLiteral("1.0")) << std::any(7) << QString();
        QTest::newRow("short a number") << std::any(1.0) << std::any(QStringLiteral("7")) << QString();
    }

    void versionString() {
        QFETCH(std::any, shortVersion);
        QFETCH(std::any, build);
        QFETCH(QString, expected);
        Bundle& main = Bundle::main();
        // The main bundle is shared by every test, so the original values are saved here. They are
        // put back before QCOMPARE runs, because a failed comparison returns from the slot and
        // would otherwise leave the altered values for later rows.
        const std::any savedShort = main.infoValue(QStringLiteral("CFBundleShortVersionString"));
        const std::any savedBuild = main.infoValue(QStringLiteral("CFBundleVersion"));
        main.setInfoValue(QStringLiteral("CFBundleShortVersionString"), shortVersion);
        main.setInfoValue(QStringLiteral("CFBundleVersion"), build);
        const QString version = SQRLConstants::versionString();
        main.setInfoValue(QStringLiteral("CFBundleShortVersionString"), savedShort);
        main.setInfoValue(QStringLiteral("CFBundleVersion"), savedBuild);
        QCOMPARE(version, expected);
        // 8 = 1 leading blank + 3 for "1.0" + 1 blank + 3 for "(7)".
        if (QTest::currentDataTag() == QByteArray("both texts"))
            QCOMPARE(version.size(), 8);
    }

    // Only the shape is checked here, since the build's actual numbers vary.
    void versionStringOfTheBuild() {
        // The real Info values come from the project version and build number.
        const QString version = SQRLConstants::versionString();
        QVERIFY(version.startsWith(QLatin1Char(' ')));
        QVERIFY(version.endsWith(QLatin1Char(')')));
        QVERIFY(version.contains(QStringLiteral(" (")));
    }
};

QTEST_GUILESS_MAIN(LogCategoriesTest)
#include "LogCategoriesTest.moc"
