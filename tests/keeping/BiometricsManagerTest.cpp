/*
 * Checks the biometric preferences kept in user defaults, and the lookups that map preference
 * names and biometry types to keys and image names. init gives each test a fresh defaults file in
 * a temporary directory, so every preference starts unset. Stored keys take the form
 * Biometrics.<name>, as both the raw settings file and Biometrics::key show.
 */
#include "keeping/BiometricsManager.h"
#include "keeping/Biometrics.h"
#include "platform/runtime/UserDefaults.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace signet;

class BiometricsManagerTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so the ini path stays the same across tests.
    QTemporaryDir dir_;
    QString iniPath() const { return dir_.filePath(QStringLiteral("defaults.ini")); }

private Q_SLOTS:
    void init() {
        // Removing the file first makes each test start with no stored preferences.
        QFile::remove(iniPath());
        UserDefaults::setStandardForTesting(std::make_unique<UserDefaults>(iniPath()));
    }

    void toggleFlipsTheStoredPreference() {
        const BiometricsManager manager;
        QVERIFY(!manager.userWantsBiometrics());
        manager.toggleUserWantsBiometrics();
        QVERIFY(manager.userWantsBiometrics());
        // Flushed so that the separate QSettings below reads what the toggle wrote.
        UserDefaults::standard().synchronize();
        QCOMPARE(QSettings(iniPath(), QSettings::IniFormat)
                     .value(QStringLiteral("Biometrics.userWantsBiometrics"))
                     .toBool(),
                 true);
        manager.toggleUserWantsBiometrics();
        QVERIFY(!manager.userWantsBiometrics());
        // Toggling one preference leaves promptedUserBefore unset.
        QVERIFY(!manager.promptedUserBefore());
    }

    void preferencesAreReadUnderTheirGroupKeys() {
        UserDefaults::standard().setValue(QStringLiteral("Biometrics.promptedUserBefore"), true);
        QVERIFY(BiometricsManager().promptedUserBefore());
        QCOMPARE(Biometrics::key(Biometrics::BoolDefaultKey::userWantsAutomaticBiometrics),
                 QStringLiteral("Biometrics.userWantsAutomaticBiometrics"));
    }

    void keysFromTheirWords_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("key");
        QTest::newRow("exact") << QStringLiteral("userWantsBiometrics")
                               << int(Biometrics::BoolDefaultKey::userWantsBiometrics);
        // Only the exact, case-sensitive name maps to a key; neither a capital first letter nor
        // the group prefix is accepted, and -1 stands for no match.
        QTest::newRow("capitalised") << QStringLiteral("UserWantsBiometrics") << -1;
        QTest::newRow("prefixed") << QStringLiteral("Biometrics.userWantsBiometrics") << -1;
    }

    void keysFromTheirWords() {
        QFETCH(QString, word);
        QFETCH(int, key);
        const auto found = Biometrics::fromRawValue(word);
        QCOMPARE(found ? int(*found) : -1, key);
    }

    void imageNamesPerBiometryType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("none") << 0 << QStringLiteral("icons8-select_none");
        QTest::newRow("fingerprint") << 1 << QStringLiteral("icons8-fingerprint");
        QTest::newRow("face") << 2 << QStringLiteral("icons8-face_id");
        // The value 4 matches none of the first three rows and gets the question-mark image.
        QTest::newRow("other") << 4 << QStringLiteral("icons8-question_mark");
    }

    void imageNamesPerBiometryType() {
        QFETCH(int, type);
        QFETCH(QString, name);
        QCOMPARE(BiometricsManager::biometryTypeImageName(type), name);
        // Each kind has a picture of its own in the resources.
        QVERIFY(!BiometricsManager::biometryTypeImage(type).isEmpty());
    }
};

QTEST_GUILESS_MAIN(BiometricsManagerTest)
#include "BiometricsManagerTest.moc"
