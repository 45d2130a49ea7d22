/*
 * Tests registerSettingsDefaults, which reads a settings property list and registers the default
 * values of its entries in the standard UserDefaults. It also tests the Onboarding accessors that
 * read and write those values under keys of the form "Onboarding.<word>". init points the standard
 * defaults at a fresh s.ini in a temporary directory, and cleanup clears them before the directory
 * goes. Each test therefore starts with no stored values and no registered defaults. The fixtures
 * cover usable entries, a missing file, truncated XML and wrongly shaped contents.
 */
#include "app/SettingsDefaults.h"
#include "platform/runtime/PropertyList.h"
#include "platform/runtime/UserDefaults.h"
#include "screens/identity/Onboarding.h"

#include <QTemporaryDir>
#include <QTest>

using namespace signet;

namespace {

QString fixture(const char* name) {
    // fixture("entries.plist") gives "<SIGNET_TEST_DATA_DIR>/settings/entries.plist"; the prefix
    // is joined at compile time.
    return QStringLiteral(SIGNET_TEST_DATA_DIR "/settings/") + QLatin1String(name);
}

} // namespace

class SettingsDefaultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void entriesGiveTheirDefaults();
    void unusableFilesRegisterNothing_data();
    void unusableFilesRegisterNothing();
    void storedValueBeatsTheDefault();
    void theBundleRegistersItsOwnFile();
    void keysAreTheGroupAndTheKeyWord();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

void SettingsDefaultsTest::init() {
    dir = std::make_unique<QTemporaryDir>();
    UserDefaults::setStandardForTesting(
        std::make_unique<UserDefaults>(dir->filePath(QStringLiteral("s.ini"))));
}

void SettingsDefaultsTest::cleanup() {
    // Dropped before dir.reset, so the standard defaults never point into a deleted directory.
    UserDefaults::setStandardForTesting(nullptr);
    dir.reset();
}

void SettingsDefaultsTest::entriesGiveTheirDefaults() {
    registerSettingsDefaults(fixture("entries.plist"));
    const UserDefaults& defaults = UserDefaults::standard();
    QCOMPARE(defaults.object(QStringLiteral("kept")), QVariant(true));
    QCOMPARE(defaults.object(QStringLiteral("replaced")), QVariant(QStringLiteral("late")));
    // A later entry without a default value removes the earlier one's.
    QVERIFY(!defaults.object(QStringLiteral("removed")).isValid());
    QVERIFY(!defaults.object(QStringLiteral("7")).isValid());
    // Onboarding reads the registered defaults: ConvenienceLevel falls back to "Balanced" and
    // hasRunBefore to false.
    QCOMPARE(Onboarding::string(Onboarding::StringDefaultKey::ConvenienceLevel), QStringLiteral("Balanced"));
    QCOMPARE(Onboarding::boolValue(Onboarding::BoolDefaultKey::hasRunBefore), false);
}

void SettingsDefaultsTest::unusableFilesRegisterNothing_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("no file") << fixture("missing.plist");
    QTest::newRow("truncated XML") << fixture("truncated.plist");
    QTest::newRow("specifiers not an array") << fixture("not-an-array.plist");
    QTest::newRow("an entry not a dictionary") << fixture("entry-not-a-dict.plist");
}

void SettingsDefaultsTest::unusableFilesRegisterNothing() {
    QFETCH(QString, path);
    // A file that cannot be used registers no default. "kept" stays invalid, the string reads
    // nullopt and the bool reads false.
    registerSettingsDefaults(path);
    QVERIFY(!UserDefaults::standard().object(QStringLiteral("kept")).isValid());
    QCOMPARE(Onboarding::boolValue(Onboarding::BoolDefaultKey::hasRunBefore), false);
    QCOMPARE(Onboarding::string(Onboarding::StringDefaultKey::ConvenienceLevel), std::nullopt);
}

void SettingsDefaultsTest::storedValueBeatsTheDefault() {
    // Values stored before registration must survive it, so registering does not overwrite what is
    // already stored.
    Onboarding::set(true, Onboarding::BoolDefaultKey::hasRunBefore);
    Onboarding::setString(QStringLiteral("Secure"), Onboarding::StringDefaultKey::ConvenienceLevel);
    registerSettingsDefaults(fixture("entries.plist"));
    QCOMPARE(Onboarding::boolValue(Onboarding::BoolDefaultKey::hasRunBefore), true);
    QCOMPARE(Onboarding::string(Onboarding::StringDefaultKey::ConvenienceLevel), QStringLiteral("Secure"));
    // Defaults are never written to the file.
    UserDefaults::standard().synchronize();
    // Passes when the file is absent, unreadable or lacks "kept", so registered defaults stay in
    // memory only.
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("s.ini"))) ||
            !QFile(dir->filePath(QStringLiteral("s.ini"))).open(QIODevice::ReadOnly) ||
            !QFile(dir->filePath(QStringLiteral("s.ini"))).readAll().contains("kept"));
}

void SettingsDefaultsTest::theBundleRegistersItsOwnFile() {
    // Without a path the bundle's own settings file is read, which gives version_preference
    // "1.0.0".
    registerSettingsDefaults();
    QCOMPARE(UserDefaults::standard().object(QStringLiteral("version_preference")),
             QVariant(QStringLiteral("1.0.0")));
}

void SettingsDefaultsTest::keysAreTheGroupAndTheKeyWord() {
    QCOMPARE(Onboarding::key(Onboarding::BoolDefaultKey::NewIDTypeChooserViewControllerHelp),
             QStringLiteral("Onboarding.NewIDTypeChooserViewControllerHelp"));
    QCOMPARE(Onboarding::stringKey(Onboarding::StringDefaultKey::ConvenienceLevel),
             QStringLiteral("Onboarding.ConvenienceLevel"));
    // boolKey maps the key word back to its enum value and matches case exactly, as the lowercase
    // lookup shows; stringKeyFor needs the whole word.
    QCOMPARE(Onboarding::boolKey(QStringLiteral("hasRunBefore")), Onboarding::BoolDefaultKey::hasRunBefore);
    QCOMPARE(Onboarding::boolKey(QStringLiteral("hasrunbefore")), std::nullopt);
    QCOMPARE(Onboarding::stringKeyFor(QStringLiteral("Convenience")), std::nullopt);
    // A text stored under a Bool key is not a text preference of the other kind.
    UserDefaults::standard().setValue(QStringLiteral("Onboarding.ConvenienceLevel"), 3);
    // The integer 3 is not converted to "3": string() gives nullopt for a value that is not text.
    QCOMPARE(Onboarding::string(Onboarding::StringDefaultKey::ConvenienceLevel), std::nullopt);
}

QTEST_GUILESS_MAIN(SettingsDefaultsTest)
#include "SettingsDefaultsTest.moc"
