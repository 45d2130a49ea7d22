/*
 * Checks how a browser is recognised from a User-Agent string or a stored raw name, and how a
 * finished login URL is handed to a browser program. The hand-off tests install a
 * FakeBrowserOpener as the BrowserOpener service, call openInBrowser, and then read what the fake
 * recorded. Rows cover which URL schemes may be opened and which program each Browser value maps
 * to.
 */
#include "protocol/Browser.h"
#include "platform/desktop/FakeBrowserOpener.h"
#include "platform/runtime/PlatformServices.h"
#include "protocol/CompositionRoot.h"
#include "support/TestServices.h"

#include <QTest>

using namespace signet;

// QFETCH needs std::optional<Browser> registered as a metatype to carry it in a data column.
Q_DECLARE_METATYPE(std::optional<signet::Browser>)

class BrowserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { registerServices(Resolver::mainContainer()); }
    void recognisedFromUserAgent_data();
    void recognisedFromUserAgent();
    void rawValues();
    void handOff_data();
    void handOff();
    void nothingWithoutTheProgram();
};

void BrowserTest::recognisedFromUserAgent_data() {
    QTest::addColumn<QString>("userAgent");
    QTest::addColumn<std::optional<Browser>>("browser");
    QTest::newRow("Chrome") << "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                               "Chrome/120.0.0.0 Safari/537.36"
                            << std::optional(Browser::Chrome);
    QTest::newRow("Firefox") << "Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0"
                             << std::optional(Browser::Firefox);
    QTest::newRow("Safari")
        << "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_2) AppleWebKit/605.1.15 (KHTML, like "
           "Gecko) Version/17.2 Safari/605.1.15"
        << std::optional(Browser::Safari);
    // Edge names itself Chrome as well, yet the expected result is Safari, because the Edg/ token
    // sends it to the fallback.
    QTest::newRow("Edge")
        << "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
           "Chrome/120.0.0.0 Safari/537.36 Edg/120.0.2210.61"
        << std::optional(Browser::Safari);
    // A User-Agent with no known token gives no browser at all, not a fallback.
    QTest::newRow("nothing known") << "curl/8.4.0" << std::optional<Browser>();
    // Were the text pasted into script source, these would end the call or run code of their own.
    QTest::newRow("quotes and script")
        << "Mozilla/5.0 (X11) Firefox/121.0 '); throw 1; (\"\\\\" << std::optional(Browser::Firefox);
    // The escaped quote sequences stay literal text, and the Chrome/ token still decides the
    // result.
    QTest::newRow("backslashes") << "Mozilla/5.0 (X11; Linux) Chrome/120.0 Safari/537.36 \\u0027\\x27)"
                                 << std::optional(Browser::Chrome);
}

void BrowserTest::recognisedFromUserAgent() {
    QFETCH(QString, userAgent);
    QFETCH(std::optional<Browser>, browser);
    QCOMPARE(browserFromUserAgent(userAgent), browser);
}

void BrowserTest::rawValues() {
    QCOMPARE(browserFromRawValue("Chrome"), Browser::Chrome);
    QCOMPARE(browserFromRawValue("Firefox"), Browser::Firefox);
    QCOMPARE(browserFromRawValue("Mobile Safari"), Browser::Safari);
    // Any unknown raw name falls back to Safari, as "Opera" does here. The loop checks that
    // rawValue and browserFromRawValue round-trip for all three values.
    QCOMPARE(browserFromRawValue("Opera"), Browser::Safari);
    for (Browser browser : {Browser::Safari, Browser::Chrome, Browser::Firefox})
        QCOMPARE(browserFromRawValue(rawValue(browser)), browser);
}

void BrowserTest::handOff_data() {
    // The browser is stored as an int and cast back to Browser in handOff.
    QTest::addColumn<int>("browser");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("opened");
    const QUrl done("https://example.com/done?a=1&b=2");
    QTest::newRow("Safari: the system's open") << int(Browser::Safari) << done << true;
    QTest::newRow("Chrome") << int(Browser::Chrome) << done << true;
    QTest::newRow("Firefox") << int(Browser::Firefox) << done << true;
    // Of these rows, only http and https URLs are opened, and a fragment like #Done does not stop
    // an http URL.
    QTest::newRow("Firefox, plain http")
        << int(Browser::Firefox) << QUrl("http://localhost:25519/x#Done") << true;
    QTest::newRow("Firefox, ftp") << int(Browser::Firefox) << QUrl("ftp://example.com/f") << false;
    QTest::newRow("Chrome, javascript") << int(Browser::Chrome) << QUrl("javascript:alert(1)") << false;
    QTest::newRow("Safari, file") << int(Browser::Safari) << QUrl("file:///etc/passwd") << false;
}

void BrowserTest::handOff() {
    QFETCH(int, browser);
    QFETCH(QUrl, url);
    QFETCH(bool, opened);
    auto fake = std::make_shared<FakeBrowserOpener>();
    testing::useService<BrowserOpener>(fake);
    openInBrowser(url, static_cast<Browser>(browser));
    // The fake is held in a local shared pointer, so its record can still be read after the
    // platform services are registered again.
    registerPlatformServices(Resolver::mainContainer());
    const auto seen = fake->opened();
    QCOMPARE(seen.size(), std::size_t(opened ? 1 : 0));
    if (!opened)
        return;
    QCOMPARE(seen.front().url, url);
    // Safari means the system's default opener (no program), while Chrome and Firefox name their
    // own program.
    const std::optional<BrowserProgram> expected =
        browser == int(Browser::Chrome)    ? std::optional(BrowserProgram::Chrome)
        : browser == int(Browser::Firefox) ? std::optional(BrowserProgram::Firefox)
                                           : std::nullopt;
    QCOMPARE(seen.front().program, expected);
}

// When neither program is installed, a Chrome or Firefox hand-off opens nothing, not even through
// the system's default opener.
void BrowserTest::nothingWithoutTheProgram() {
    auto fake = std::make_shared<FakeBrowserOpener>();
    fake->chromeInstalled = false;
    fake->firefoxInstalled = false;
    testing::useService<BrowserOpener>(fake);
    openInBrowser(QUrl("https://example.com/"), Browser::Chrome);
    openInBrowser(QUrl("https://example.com/"), Browser::Firefox);
    registerPlatformServices(Resolver::mainContainer());
    QVERIFY(fake->opened().empty());
}

QTEST_GUILESS_MAIN(BrowserTest)
#include "BrowserTest.moc"
