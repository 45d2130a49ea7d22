/*
 * Tests UserDefaults, a key-value store that writes to an INI file at a given path, using a
 * temporary directory per test object. Registered defaults answer reads but never reach the file.
 * Stored values take precedence over defaults and are read back by a new instance opened on the
 * same path. The process-wide standard instance can be swapped for an injected one and then
 * restored.
 */
#include "platform/runtime/UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace signet;

class UserDefaultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // init runs before every test function; if the temporary directory could not be created, every
    // path below would point nowhere, so the test stops here.
    void init() { QVERIFY(dir_.isValid()); }

    void registeredDefaultsAreReadButNeverWritten() {
        const QString path = dir_.filePath(QStringLiteral("registered.ini"));
        {
            UserDefaults defaults(path);
            defaults.registerDefaults({{QStringLiteral("Biometrics.userWantsBiometrics"), true},
                                       {QStringLiteral("Onboarding.count"), 3}});
            QCOMPARE(defaults.boolForKey(QStringLiteral("Biometrics.userWantsBiometrics")), true);
            QCOMPARE(defaults.integerForKey(QStringLiteral("Onboarding.count")), 3);
            // An absent key reads as an invalid QVariant from object(), and as false, 0 and an
            // empty QString from the typed getters.
            QVERIFY(!defaults.object(QStringLiteral("Absent")).isValid());
            QCOMPARE(defaults.boolForKey(QStringLiteral("Absent")), false);
            QCOMPARE(defaults.integerForKey(QStringLiteral("Absent")), 0);
            QCOMPARE(defaults.stringForKey(QStringLiteral("Absent")), QString());
            defaults.setValue(QStringLiteral("Onboarding.hasRunBefore"), true);
            defaults.synchronize();
        }
        // The file is read only after the block has closed, so synchronize() and the destructor
        // have both run. Only the stored key's name may appear in the text; neither registered key
        // may.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(content.contains("hasRunBefore"));
        QVERIFY(!content.contains("userWantsBiometrics"));
        QVERIFY(!content.contains("count"));
    }

    void storedValuesOverrideAndSurviveReopening() {
        const QString path = dir_.filePath(QStringLiteral("stored.ini"));
        {
            UserDefaults defaults(path);
            defaults.registerDefaults({{QStringLiteral("Biometrics.promptedUserBefore"), true}});
            defaults.setValue(QStringLiteral("Biometrics.promptedUserBefore"), false);
            defaults.setValue(QStringLiteral("Count"), 12);
            defaults.setValue(QStringLiteral("Name"), QStringLiteral("main"));
            QCOMPARE(defaults.boolForKey(QStringLiteral("Biometrics.promptedUserBefore")), false);
            defaults.synchronize();
        }
        UserDefaults reopened(path);
        // Read back from the INI text, the stored values keep their meaning.
        QCOMPARE(reopened.boolForKey(QStringLiteral("Biometrics.promptedUserBefore")), false);
        QCOMPARE(reopened.integerForKey(QStringLiteral("Count")), 12);
        QCOMPARE(reopened.stringForKey(QStringLiteral("Name")), QStringLiteral("main"));

        reopened.registerDefaults({{QStringLiteral("Count"), 1}});
        // Removing the stored key uncovers the default registered just before: Count reads 12 from
        // the file, then 1.
        reopened.removeObject(QStringLiteral("Count"));
        QCOMPARE(reopened.integerForKey(QStringLiteral("Count")), 1);
        // Storing an invalid QVariant leaves Name reading as invalid, and no default is registered
        // for Name to fall back on.
        reopened.setValue(QStringLiteral("Name"), QVariant());
        QVERIFY(!reopened.object(QStringLiteral("Name")).isValid());
    }

    void standardCanBeReplacedForTests() {
        auto injected = std::make_unique<UserDefaults>(dir_.filePath(QStringLiteral("standard.ini")));
        UserDefaults* raw = injected.get();
        // setStandardForTesting takes the unique_ptr. The raw pointer kept beforehand is how the
        // test confirms that standard() now returns the very same object.
        UserDefaults::setStandardForTesting(std::move(injected));
        QCOMPARE(&UserDefaults::standard(), raw);
        UserDefaults::standard().setValue(QStringLiteral("Key"), 5);
        QCOMPARE(raw->integerForKey(QStringLiteral("Key")), 5);
        // Passing nullptr puts the real standard instance back.
        UserDefaults::setStandardForTesting(nullptr);
        // The real defaults never saw the injected value.
        QCOMPARE(UserDefaults::standard().object(QStringLiteral("Key")), QVariant());
    }

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(UserDefaultsTest)
#include "UserDefaultsTest.moc"
