/*
 * Tests how the QR scanner screen routes scanned codes. A table-driven test passes lists of codes
 * to handleCodes and checks three things: the toast shown, which screen replaces the scanner, and
 * whether an identity was added to the shared Client storage. All tests share one in-memory
 * keychain installed in initTestCase. Each test starts from a working keychain and empty storage,
 * and ends by releasing deferred deletions. Further tests check the sign-in a scanned link starts,
 * that codes arriving after it are ignored, the delayed return, and the screen layout.
 */
#include "SignInFixture.h"

#include "app/ShellServices.h"
#include "scanner/UseFakeCamera.h"

#include "identity/S4Fixtures.h"
#include "identity/S4Type1Record.h"
#include "keeping/Client.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "protocol/AuthenticateModel.h"
#include "protocol/SQRLWebserver.h"
#include "screens/ScreenScenes.h"
#include "screens/signin/AuthenticateViewController.h"
#include "screens/signin/QRScannerViewController.h"
#include "support/FixtureIdentity.h"
#include "support/MainQueue.h"
#include "support/TestServices.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationItem.h"
#include "uikit/StackView.h"

#include <QTest>

using namespace signet;
using namespace signet::testing;
using testing::FixtureIdentity;
using Code = QRScannerViewController::ScannedCode;

// Registers the vector of scanned codes so it can be a QTest data column; Next is registered the
// same way below.
Q_DECLARE_METATYPE(std::vector<signet::QRScannerViewController::ScannedCode>)

namespace {

// Has the sqrl scheme and a nut, the two things the routing rows require before a link reaches
// sign-in.
const QString loginLink = QStringLiteral("sqrl://example.com/sqrl?nut=abc123");

// The container of the fixture identity's password block beside a rescue-code block.
QByteArray identityContainer() {
    return container(*FixtureIdentity::make().identity().type1Record->exportBinary() + type2Bytes());
}

// A byte-mode code: its raw data is the UTF-8 of the string and its text is the string, unlike
// {std::nullopt, string}, which carries text only.
Code text(const QString& string) {
    return {string.toUtf8(), string};
}

// What the screen left behind: the message it showed, or the kind of screen that replaced it.
enum class Next { Stays, SignIn, NewScanner, OtherScreen };

} // namespace

Q_DECLARE_METATYPE(Next)

class QRScannerViewControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void routing_data();
    void routing();
    void aScannedLinkIsNotOnThisComputer();
    void resultsAfterAStartedLoginAreIgnored();
    void delayedReturnOnlyWhileShown();
    void previewFillsTheScreenUnderPictureButtons();

private:
    std::shared_ptr<InMemoryKeychain> keychain_;
    LaterLaunchDefaults defaults_;
};

void QRScannerViewControllerTest::initTestCase() {
    // Application services are registered first, then the keychain and user presence are replaced
    // by the test's own, before any screen is built.
    registerApplicationServices(Resolver::mainContainer());
    keychain_ = std::make_shared<InMemoryKeychain>();
    testing::useService<KeychainBackend>(keychain_);
    testing::useService<UserPresence>(std::make_shared<ScriptedUserPresence>(false));
    registerScreenScenes();
    // Scanner screens shown here use a camera of the test's own.
    ocelot::testing::useFakeCamera();
}

void QRScannerViewControllerTest::init() {
    // Clears the failing flag and empties storage, so the identityStored column alone decides
    // whether an identity exists.
    keychain_->setFailing(false);
    Client::shared().setInsecureStorage(InsecureStorage::empty());
}

void QRScannerViewControllerTest::cleanup() {
    keychain_->setFailing(false);
    // Puts the keychain back even after a row that set it failing, and requires every deferred
    // deletion to be released before the next test.
    QVERIFY(testing::releaseDeferredDeletions());
}

void QRScannerViewControllerTest::routing_data() {
    QTest::addColumn<bool>("identityStored");
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<std::vector<Code>>("codes");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<Next>("next");
    QTest::addColumn<bool>("imported");

    // full holds a password block and a rescue block, rescueOnly only the rescue block, and random
    // 120 bytes of pattern that the scanner reads as neither.
    const QByteArray full = identityContainer();
    const QByteArray rescueOnly = container(type2Bytes());
    const QByteArray random = pattern(120, 7);

    QTest::newRow("no code") << true << false << std::vector<Code>{} << "No QR Code Recognised, Try Again"
                             << Next::Stays << false;
    // Two codes are refused even when both are the same link.
    QTest::newRow("two links") << true << false << std::vector<Code>{text(loginLink), text(loginLink)}
                               << "Multiple QR codes detected, Try Again" << Next::Stays << false;
    QTest::newRow("identity with a password block")
        << false << false << std::vector<Code>{{full, std::nullopt}} << "ID successfully Imported"
        << Next::NewScanner << true;
    // No identity is stored beforehand, so the failing write belongs to the import itself: the
    // scanner stays and the count is unchanged.
    QTest::newRow("identity, the list not written")
        << false << true << std::vector<Code>{{full, std::nullopt}} << "The ID could not be saved, Try Again"
        << Next::Stays << false;
    QTest::newRow("rescue-code-only identity")
        << true << false << std::vector<Code>{{rescueOnly, std::nullopt}}
        << "Import of RescueCode Only ID Not yet supported" << Next::Stays << false;
    QTest::newRow("unreadable bytes, no text")
        << true << false << std::vector<Code>{{random, std::nullopt}} << "Unrecognised Data found in QR Code"
        << Next::Stays << false;
    QTest::newRow("unreadable bytes, not a link")
        << true << false << std::vector<Code>{{random, QStringLiteral("hello")}}
        << "Unrecognised Data found in QR Code" << Next::Stays << false;
    QTest::newRow("link with an identity")
        << true << false << std::vector<Code>{text(loginLink)} << QString() << Next::SignIn << false;
    // A link carried as text only routes the same as one in byte mode.
    QTest::newRow("link in text mode") << true << false << std::vector<Code>{{std::nullopt, loginLink}}
                                       << QString() << Next::SignIn << false;
    QTest::newRow("link without an identity")
        << false << false << std::vector<Code>{text(loginLink)} << "You need to create an ID first"
        << Next::OtherScreen << false;
    QTest::newRow("https link") << true << false
                                << std::vector<Code>{{std::nullopt,
                                                      QStringLiteral("https://example.com/sqrl?nut=1")}}
                                << "Invalid URL, Not Processing" << Next::Stays << false;
    // The same https link gets a different refusal here than in the row above, because it arrives
    // with raw bytes rather than as text only.
    QTest::newRow("https link in byte mode")
        << true << false << std::vector<Code>{text(QStringLiteral("https://example.com/sqrl?nut=1"))}
        << "Unrecognised Data found in QR Code" << Next::Stays << false;
    QTest::newRow("sqrl link without nut")
        << true << false << std::vector<Code>{{std::nullopt, QStringLiteral("sqrl://example.com/sqrl")}}
        << "Invalid URL, Not Processing" << Next::Stays << false;
    // A code with neither data nor text is handled as a bad URL, not as unrecognised data.
    QTest::newRow("no text at all") << true << false << std::vector<Code>{{std::nullopt, std::nullopt}}
                                    << "Invalid URL, Not Processing" << Next::Stays << false;
}

void QRScannerViewControllerTest::routing() {
    QFETCH(bool, identityStored);
    QFETCH(bool, writeFails);
    QFETCH(std::vector<Code>, codes);
    QFETCH(QString, toast);
    QFETCH(Next, next);
    QFETCH(bool, imported);

    const FixtureIdentity fixture = FixtureIdentity::make();
    if (identityStored)
        QVERIFY(Client::shared().save(fixture.identity()));
    // Counted after the optional save, so the final check measures only what the scanner itself
    // added.
    const std::size_t before = Client::shared().insecureStorage().identities().size();
    // Set after the fixture is saved, so only the scanner's own write can fail.
    keychain_->setFailing(writeFails);

    ScreenHost host(std::make_unique<QRScannerViewController>());
    auto* scanner = host.shownAs<QRScannerViewController>();
    QVERIFY(scanner);
    scanner->handleCodes(codes);

    // Rows that lead to sign-in have an empty toast, and no toast is checked for them.
    if (!toast.isEmpty())
        QTRY_COMPARE(toastTexts(*scanner), QStringList{toast});
    switch (next) {
    case Next::Stays:
        // Nothing replaces the scanner: the only way out is the 3 s return, which a refusal never starts.
        QVERIFY(!scanner->hasStartedTransition());
        QCOMPARE(host.shown(), scanner);
        break;
    case Next::SignIn:
        QVERIFY(host.shownAs<AuthenticateViewController>());
        break;
    case Next::NewScanner:
        QCOMPARE(host.shown(), scanner);
        // The replacement comes only from the delayed return, so the scanner is still shown at
        // first, and the 6000 ms wait leaves room past its 3 s delay.
        QTRY_VERIFY_WITH_TIMEOUT(host.shown() != scanner, 6000);
        QVERIFY(host.shownAs<QRScannerViewController>());
        break;
    case Next::OtherScreen:
        QCOMPARE(host.shown(), scanner);
        QTRY_VERIFY_WITH_TIMEOUT(host.shown() != scanner, 6000);
        QVERIFY(!host.shownAs<QRScannerViewController>());
        QVERIFY(!host.shownAs<AuthenticateViewController>());
        break;
    }
    const auto stored = Client::shared().insecureStorage();
    QCOMPARE(stored.identities().size(), before + (imported ? 1 : 0));
    // The stored type-1 record must match the scanned bytes from headerSize onward, binarySize
    // long, which is where the password block sits in the container.
    if (imported)
        QCOMPARE(stored.defaultIdentity()->type1Record->exportBinary(),
                 codes.front().data->mid(S4Identity::headerSize, S4Type1Record::binarySize));
    // Stops the web server that the sign-in screen started, so it does not outlive the row.
    if (const auto* signIn = host.shownAs<AuthenticateViewController>())
        signIn->model()->SQRLWWW()->stop();
}

void QRScannerViewControllerTest::aScannedLinkIsNotOnThisComputer() {
    QVERIFY(Client::shared().save(FixtureIdentity::make().identity()));
    ScreenHost host(std::make_unique<QRScannerViewController>());
    host.shownAs<QRScannerViewController>()->handleCodes({text(loginLink)});
    auto* signIn = host.shownAs<AuthenticateViewController>();
    QVERIFY(signIn);
    const auto model = signIn->model();
    QVERIFY(model);
    // A login started from a scanned code is marked as not on the same device.
    QVERIFY(!model->transactionStruct().sameDevice);
    QCOMPARE(model->transactionStruct().nutPile.front().sqrlURL, QUrl(loginLink));
    QVERIFY(model->SQRLWWW()->isRunning());
    // The transaction waits in Idle until the user acts on the sign-in screen.
    QCOMPARE(model->state().kind(), TransactionState::Kind::Idle);
    QVERIFY(signIn->endTransaction());
}

void QRScannerViewControllerTest::resultsAfterAStartedLoginAreIgnored() {
    QVERIFY(Client::shared().save(FixtureIdentity::make().identity()));
    ScreenHost host(std::make_unique<QRScannerViewController>());
    auto* scanner = host.shownAs<QRScannerViewController>();
    scanner->handleCodes({text(loginLink)});
    auto* first = host.shownAs<AuthenticateViewController>();
    QVERIFY(first);
    // A second photo of the same screen, still queued when the first started the login.
    scanner->handleCodes({text(loginLink)});
    // The second handleCodes call must not replace or add a sign-in screen: the pointer is the one
    // from the first login.
    QCOMPARE(host.shownAs<AuthenticateViewController>(), first);
    QVERIFY(first->model()->SQRLWWW()->isRunning());
    QVERIFY(first->endTransaction());
}

void QRScannerViewControllerTest::delayedReturnOnlyWhileShown() {
    // Without an identity the scanner returns to the chooser 3 s after a loginLink; an import in those
    // 3 s starts its own return, and the chooser's, which comes first, is dropped.
    ScreenHost host(std::make_unique<QRScannerViewController>());
    auto* scanner = host.shownAs<QRScannerViewController>();
    // With no identity stored, the loginLink shows its toast and starts the 3 s return to another
    // screen.
    scanner->handleCodes({text(loginLink)});
    QTRY_COMPARE(toastTexts(*scanner), QStringList{"You need to create an ID first"});
    // Importing within those 3 s starts the import's own return, which must win over the pending
    // one.
    scanner->handleCodes({{identityContainer(), std::nullopt}});
    QTRY_VERIFY_WITH_TIMEOUT(host.shown() != scanner, 6000);
    // The replacement is a scanner, so the return to the chooser, though due first, was dropped.
    QVERIFY(host.shownAs<QRScannerViewController>());
}

void QRScannerViewControllerTest::previewFillsTheScreenUnderPictureButtons() {
    ScreenHost host(std::make_unique<QRScannerViewController>());
    auto* scanner = host.shownAs<QRScannerViewController>();
    QTRY_VERIFY(scanner->view()->isVisible());
    // The camera preview's stack view covers the whole view rectangle.
    QCOMPARE(scanner->stackView()->geometry(), scanner->view()->rect());
    for (const BarButtonItem* item :
         {scanner->navigationItem().leftBarButtonItem(), scanner->navigationItem().rightBarButtonItem()}) {
        QVERIFY(item);
        // Both bar buttons must show an image; the title is printed when one has none.
        QVERIFY2(!item->image().isNull(), qPrintable(item->title()));
    }
}

QTEST_MAIN(QRScannerViewControllerTest)
#include "QRScannerViewControllerTest.moc"
