/*
 * Tests Bundle: the process-wide main bundle and its info values, the registry of bundles by
 * identifier, localized string lookup across tables and locales, and resource lookup by name and
 * type. Most cases build bundles over the :/testbundle resource tree, whose string tables and
 * files supply the expected values. stringTables sets the default QLocale before building its
 * bundle. cleanup() restores en_US after each test and each data row, so a locale set by one row
 * does not reach the next.
 */
#include "platform/runtime/Bundle.h"

#include <QLocale>
#include <QTest>

using namespace signet;

class BundleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // main() returns the same object on every call, and withIdentifier finds it under the main
    // identifier.
    void mainBundleIdentityAndVersion() {
        Bundle& main = Bundle::main();
        QCOMPARE(main.identifier(), QStringLiteral("com.brackenmoor.signet1"));
        QCOMPARE(&main, &Bundle::main());
        QCOMPARE(Bundle::withIdentifier(QStringLiteral("com.brackenmoor.signet1")), &main);
        const auto version = main.infoValue(QStringLiteral("CFBundleShortVersionString"));
        const auto build = main.infoValue(QStringLiteral("CFBundleVersion"));
        // std::any_cast on a pointer yields null when the held type differs, so these check that
        // both values are stored as QString.
        QVERIFY(std::any_cast<QString>(&version));
        QVERIFY(std::any_cast<QString>(&build));
        // A short version such as 1.4.2 splits into three parts.
        QCOMPARE(std::any_cast<QString>(version).split(QLatin1Char('.')).size(), 3);
        QVERIFY(!std::any_cast<QString>(build).isEmpty());
    }

    // Info values keep whatever type was stored last: an int, then a QString under the same key,
    // and an empty std::any removes the value.
    void infoValuesOfAnyType() {
        Bundle bundle(QStringLiteral("test.info"), QStringLiteral(":/testbundle"));
        QVERIFY(!bundle.infoValue(QStringLiteral("Missing")).has_value());
        bundle.setInfoValue(QStringLiteral("CFBundleVersion"), 7);
        QCOMPARE(std::any_cast<int>(bundle.infoValue(QStringLiteral("CFBundleVersion"))), 7);
        bundle.setInfoValue(QStringLiteral("CFBundleVersion"), QStringLiteral("7"));
        QCOMPARE(std::any_cast<QString>(bundle.infoValue(QStringLiteral("CFBundleVersion"))),
                 QStringLiteral("7"));
        bundle.setInfoValue(QStringLiteral("CFBundleVersion"), std::any());
        QVERIFY(!bundle.infoValue(QStringLiteral("CFBundleVersion")).has_value());
    }

    void bundlesByIdentifier() {
        QCOMPARE(Bundle::withIdentifier(QStringLiteral("com.brackenmoor.Ocelot")), nullptr);
        // The registry takes a shared_ptr, while withIdentifier hands back a raw pointer to the
        // same object.
        auto bundle = std::make_shared<Bundle>(QStringLiteral("com.brackenmoor.Ocelot"),
                                               QStringLiteral(":/testbundle/"));
        Bundle::registerBundle(bundle);
        QCOMPARE(Bundle::withIdentifier(QStringLiteral("com.brackenmoor.Ocelot")), bundle.get());
        Bundle::unregisterBundle(QStringLiteral("com.brackenmoor.Ocelot"));
        QCOMPARE(Bundle::withIdentifier(QStringLiteral("com.brackenmoor.Ocelot")), nullptr);

        // The main bundle can be neither replaced nor removed.
        Bundle::registerBundle(
            std::make_shared<Bundle>(QStringLiteral("com.brackenmoor.signet1"), QStringLiteral(":/x/")));
        Bundle::unregisterBundle(QStringLiteral("com.brackenmoor.signet1"));
        QCOMPARE(Bundle::withIdentifier(QStringLiteral("com.brackenmoor.signet1")), &Bundle::main());
    }

    // value is the text returned when the key is not found; an empty table name means the default
    // table.
    void stringTables_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected");
        QTest::newRow("found") << "en_US"
                               << "Cancel"
                               << ""
                               << ""
                               << "Cancel now";
        QTest::newRow("missing key reads as itself") << "en_US"
                                                     << "Save"
                                                     << ""
                                                     << ""
                                                     << "Save";
        QTest::newRow("missing key with value") << "en_US"
                                                << "Save"
                                                << "Keep"
                                                << ""
                                                << "Keep";
        QTest::newRow("found ignores value") << "en_US"
                                             << "Cancel"
                                             << "Keep"
                                             << ""
                                             << "Cancel now";
        // A key whose entry is not a string reads as missing and returns the key.
        QTest::newRow("non-text entry ignored") << "en_US"
                                                << "Number"
                                                << ""
                                                << ""
                                                << "Number";
        QTest::newRow("named table") << "en_US"
                                     << "ZeroLength"
                                     << ""
                                     << "Errors"
                                     << "Empty reply";
        // ZeroLength exists only in the Errors table, so the default table does not find it.
        QTest::newRow("key of another table") << "en_US"
                                              << "ZeroLength"
                                              << ""
                                              << ""
                                              << "ZeroLength";
        QTest::newRow("missing table") << "en_US"
                                       << "Cancel"
                                       << ""
                                       << "Nowhere"
                                       << "Cancel";
        QTest::newRow("language table") << "de_DE"
                                        << "Cancel"
                                        << ""
                                        << ""
                                        << "Abbrechen";
        // A key missing from the German table returns the key itself, not the English text.
        QTest::newRow("no fallback into english per key") << "de_DE"
                                                          << "Creed"
                                                          << ""
                                                          << ""
                                                          << "Creed";
        // A locale with no table of its own reads the English one.
        QTest::newRow("unknown language uses english") << "fr_FR"
                                                       << "Cancel"
                                                       << ""
                                                       << ""
                                                       << "Cancel now";
    }

    void stringTables() {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, table);
        QFETCH(QString, expected);
        // Set before the bundle is built and the lookup runs; cleanup() restores en_US.
        QLocale::setDefault(QLocale(locale));
        const Bundle bundle(QStringLiteral("test.strings"), QStringLiteral(":/testbundle"));
        QCOMPARE(bundle.localizedString(key, value, table), expected);
    }

    void bundleWithoutTablesReadsKeys() {
        // Nothing lies under this root, so every lookup returns its key unchanged, spaces and
        // trailing colon included.
        const Bundle bundle(QStringLiteral("test.empty"), QStringLiteral(":/nothing-here"));
        QCOMPARE(bundle.localizedString(QStringLiteral("RescueCodeNag")), QStringLiteral("RescueCodeNag"));
        QCOMPARE(bundle.localizedString(QStringLiteral("Its description is as follows: ")),
                 QStringLiteral("Its description is as follows: "));
    }

    void mainBundleResourcesAreLinkedIn() {
        // The main string table exists in every program that links the platform layer.
        QVERIFY(Bundle::main().path(QStringLiteral("Localizable"), QStringLiteral("json")).has_value());
        // Creed must be translated in the main table rather than read as its key.
        QVERIFY(Bundle::main().localizedString(QStringLiteral("Creed")) != QStringLiteral("Creed"));
    }

    void resourcesByNameAndType() {
        const Bundle bundle(QStringLiteral("test.resources"), QStringLiteral(":/testbundle"));
        QCOMPARE(bundle.path(QStringLiteral("pixel"), QStringLiteral("gif")),
                 QStringLiteral(":/testbundle/pixel.gif"));
        // A file may sit in a subdirectory named after its type, as html/close.html does.
        QCOMPARE(bundle.path(QStringLiteral("close"), QStringLiteral("html")),
                 QStringLiteral(":/testbundle/html/close.html"));
        QCOMPARE(bundle.resource(QStringLiteral("close"), QStringLiteral("html")),
                 QByteArray("<html>close</html>\n"));
        QCOMPARE(bundle.resource(QStringLiteral("pixel"), QStringLiteral("gif")), QByteArray("GIF89a"));
        // The type must match exactly: "htm" does not find close.html.
        QVERIFY(!bundle.path(QStringLiteral("close"), QStringLiteral("htm")));
        QVERIFY(!bundle.resource(QStringLiteral("missing"), QStringLiteral("gif")));
        // A name that equals a subdirectory, given with an empty type, finds nothing.
        QVERIFY(!bundle.path(QStringLiteral("html"), QString()));
    }
};

QTEST_GUILESS_MAIN(BundleTest)
#include "BundleTest.moc"
