/*
 * Table-driven check of pluralCategory: each row gives a locale name, a count and the expected
 * category string. Rows cover English 0, 1 and 2, the "C" locale taking English rules, French 0 as
 * "one", Russian 3, 5 and 21 as few, many and one, and Japanese 1 as "other".
 */
#include "platform/runtime/PluralRules.h"

#include <QTest>

using namespace signet;

class PluralRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void categories_data();
    void categories();
};

void PluralRulesTest::categories_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("category");

    QTest::newRow("English one") << "en_GB" << qint64(1) << "one";
    QTest::newRow("English two") << "en_GB" << qint64(2) << "other";
    QTest::newRow("English zero") << "en_GB" << qint64(0) << "other";
    QTest::newRow("C counts as English") << "C" << qint64(1) << "one";
    QTest::newRow("French zero") << "fr_FR" << qint64(0) << "one";
    QTest::newRow("Russian 3") << "ru_RU" << qint64(3) << "few";
    QTest::newRow("Russian 5") << "ru_RU" << qint64(5) << "many";
    QTest::newRow("Russian 21") << "ru_RU" << qint64(21) << "one";
    QTest::newRow("Japanese") << "ja_JP" << qint64(1) << "other";
}

void PluralRulesTest::categories() {
    QFETCH(QString, locale);
    QFETCH(qint64, count);
    QFETCH(QString, category);
    // The locale is built from its name, so "C" goes through the same path as named locales.
    QCOMPARE(pluralCategory(QLocale(locale), count), category);
}

QTEST_GUILESS_MAIN(PluralRulesTest)
#include "PluralRulesTest.moc"
