/*
 * Table-driven check of OcelotTexts::localized with one key from each source, plus the three fixed
 * texts of the access-denied alert.
 */
#include "scanner/OcelotTexts_p.h"

#include <QTest>

using namespace ocelot;

// The scanner's texts come from its own string table, then the program's, else stay as they are.
class OcelotTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lookups_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("own table") << "GOMESSAGE"
                                   << "OK";
        QTest::newRow("main table") << "ZeroLength"
                                    << "The site sent an empty reply.";
        // An unknown key comes back unchanged as its own text.
        QTest::newRow("in neither") << "NOSUCHKEY"
                                    << "NOSUCHKEY";
    }
    void lookups() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(OcelotTexts::localized(key), text);
    }

    void theAlertTexts() {
        QCOMPARE(OcelotTexts::error(), QStringLiteral("Camera access denied"));
        // Only the opening is pinned, so the rest of the message may change without failing the
        // test.
        QVERIFY(OcelotTexts::cameraAccessDeniedMessage().startsWith(
            QStringLiteral("Scanning QR codes needs the camera")));
        QCOMPARE(OcelotTexts::goMessage(), QStringLiteral("OK"));
    }
};

QTEST_GUILESS_MAIN(OcelotTextsTest)
#include "OcelotTextsTest.moc"
