/*
 * Tests the sign-in screen against a local TestSQRLSite over the real transport. init gives each
 * test fresh scripted presence, a recording browser opener, a started site and empty storages;
 * show builds the screen and its AuthenticateModel for a link and hands the screen to a
 * ScreenHost. Helpers look up child widgets by object name, so the checks read shown or hidden
 * state, titles, focus and the ring's labels. cleanup frees the host before the site, clears the
 * biometric record and identities, and waits until the loopback port binds again before the next
 * test starts. The site's recorded requests show what actually reached the server.
 */
#include "SignInFixture.h"

#include "app/ShellServices.h"
#include "scanner/UseFakeCamera.h"

#include "keeping/Client.h"
#include "keeping/S4Type1Unlock.h"
#include "platform/desktop/FakeBrowserOpener.h"
#include "platform/net/FakeReachabilityProvider.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/NotificationCenter.h"
#include "protocol/AuthenticateModel.h"
#include "protocol/AuthenticateModelError.h"
#include "protocol/SQRLHTTPTransport.h"
#include "protocol/SQRLWebserver.h"
#include "protocol/TransactionStructure_p.h"
#include "screens/ScreenScenes.h"
#include "screens/signin/AuthenticateViewController.h"
#include "screens/signin/QRScannerViewController.h"
#include "shared/LocalizedTexts.h"
#include "support/Legibility.h"
#include "support/TestServices.h"
#include "support/TestSQRLSite.h"
#include "uikit/AlertController.h"
#include "uikit/Button.h"
#include "uikit/KeyboardNotifications.h"
#include "uikit/StackView.h"
#include "widgets/Switch.h"
#include "widgets/ZyProgressView.h"
#include "widgets/ZySQRLBaseUILabel.h"

#include <arpa/inet.h>
#include <future>
#include <netinet/in.h>
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <sys/socket.h>
#include <unistd.h>

using namespace signet;
using namespace signet::testing;
using testing::FixtureIdentity;
using testing::TestSQRLSite;
using Scenario = TestSQRLSite::Scenario;
using Kind = TransactionState::Kind;

// Lets Scenario be a QTest data column in statusTexts_data.
Q_DECLARE_METATYPE(TestSQRLSite::Scenario)

namespace {

// Every installed identity is locked with this password, and the tests type it to unlock.
const QString password = QStringLiteral("correct horse battery staple");

// True when 127.0.0.1:25519 can be bound, that is when no loopback server holds it (connections
// the server closed may still wait out their time, as for any server that binds again).
bool portIsFree() {
    // If socket() fails, bind on -1 fails too, so the port is reported as held.
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(SQRLWebserver::SQRL_HTTP_PORT);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool bound = ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(sock);
    return bound;
}

std::optional<ed25519key> heldPassword() {
    const auto storage = Client::shared().secureStorage();
    // nullopt both when there is no secure storage and when it holds no developed password.
    return storage ? storage->developedPassword : std::nullopt;
}

template <typename Widget> Widget* find(AuthenticateViewController& screen, const char* name) {
    // Searches only under the screen's view. The result is null when no child has that name or the
    // child is not of that type.
    return screen.view()->findChild<Widget*>(QLatin1String(name));
}

bool shown(AuthenticateViewController& screen, const char* name) {
    QWidget* widget = find<QWidget>(screen, name);
    // isHidden rather than isVisible: a widget counts as shown unless it was hidden itself, even
    // before its window appears.
    return widget && !widget->isHidden();
}

QString title(AuthenticateViewController& screen, const char* name) {
    auto* button = find<Button>(screen, name);
    // An empty string when no Button has that name.
    return button ? button->title(ControlState::Normal) : QString();
}

// The credential controls that are shown, in order.
QStringList shownCredentials(AuthenticateViewController& screen) {
    // The order comes from this fixed list, not from the layout.
    QStringList names;
    for (const char* name : {"passwordAuthStackView", "passwordButton", "touchIDButton", "faceIDButton",
                             "dropBiometricsButton"}) {
        if (shown(screen, name))
            names << QLatin1String(name);
    }
    return names;
}

AlertController* presentedAlert(ViewController& screen) {
    // Null when nothing is presented, or when something other than an alert is.
    return qobject_cast<AlertController*>(screen.presentedViewController());
}

} // namespace

class AuthenticateViewControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void renderingByCredential_data();
    void renderingByCredential();
    void wrongThenRightPassword();
    void refusedPresenceReturnsToTheChoice_data();
    void refusedPresenceReturnsToTheChoice();
    void usePasswordDropsTheRecord();
    void switchRules_data();
    void switchRules();
    void scannedCodeKeepsSpoofingProtectionOff();
    void eachSwitchSitsBesideItsUnwrappedLabel();
    void questionAnswers_data();
    void questionAnswers();
    void questionCancelled();
    void answeredQuestionAfterPasswordUnlock();
    void statusTexts_data();
    void statusTexts();
    void directStatusTexts();
    void completionSaysSo_data();
    void completionSaysSo();
    void completionHandsTheAddressToTheBrowser();
    void cancelEndsTheLogin();
    void disappearingEmptiesTheFields();
    void keyboardRaisesTheContent();
    void keyboardAloneSignsIn();
    void tabFollowsTheScreenFromTopToBottom();
    void theRingStartsTheOfferedCredential_data();
    void theRingStartsTheOfferedCredential();

private:
    // The sign-in screen for a new login of link, shown by the root container.
    AuthenticateViewController* show(const QString& link, bool sameDevice = true);
    // Saved as the default identity; known to the site unless told otherwise.
    void installPasswordIdentity(int iterations = 1, bool knownToSite = true);
    // A biometric record for the fixture's developed password, as a password unlock leaves it.
    void keepBiometricRecord();
    std::vector<TestSQRLSite::RecordedRequest> requestsFor(const QString& command) const;

    // A new site per test, started in init and freed in cleanup after the host.
    std::unique_ptr<TestSQRLSite> site_;
    // Owns the screen under test. Resetting it frees the screen, its model and the model's
    // loopback server.
    std::unique_ptr<ScreenHost> host_;
    std::shared_ptr<ScriptedUserPresence> presence_;
    std::shared_ptr<FakeBrowserOpener> opener_;
    // Made once with the test object, so every test uses the same keys.
    FixtureIdentity fixture_ = FixtureIdentity::make();
};

void AuthenticateViewControllerTest::initTestCase() {
    registerApplicationServices(Resolver::mainContainer());
    // Lets the transport verify the test site's certificate.
    SQRLHTTPTransport::addTrustedCACertificatesForTesting(TestSQRLSite::trustedCACertificatePem());
    registerScreenScenes();
    // Scanner screens shown here use a camera of the test's own.
    ocelot::testing::useFakeCamera();
}

void AuthenticateViewControllerTest::init() {
    // Each test gets new presence and opener objects, so prompts and opened URLs from an earlier
    // test never show.
    presence_ = std::make_shared<ScriptedUserPresence>(false);
    testing::useService<UserPresence>(presence_);
    opener_ = std::make_shared<FakeBrowserOpener>();
    testing::useService<BrowserOpener>(opener_);
    site_ = std::make_unique<TestSQRLSite>();
    QVERIFY(site_->start());
    // Both storages start empty, so no identity or held password is carried over.
    Client::shared().setInsecureStorage(InsecureStorage::empty());
    Client::shared().setSecureStorage(SecureStorage{});
}

void AuthenticateViewControllerTest::cleanup() {
    // The host goes first, so its screens stop talking to the site before the site is freed.
    host_.reset();
    site_.reset();
    // Undoes the fake reachability that switchRules installs.
    transaction_p::setReachabilityProviderForTesting(nullptr);
    (void)Client::shared().modifyInsecureStorage([](InsecureStorage& storage) {
        return storage.setBiometricEncryptedDevelopedPassword(std::nullopt) && storage.setIdentities({});
    });
    // Screens released by the container go from the event loop; the port must be free after.
    QTRY_VERIFY(portIsFree());
}

AuthenticateViewController* AuthenticateViewControllerTest::show(const QString& link, bool sameDevice) {
    // The model is made with the screen's own delegate before the screen is handed to the host.
    // The two event rounds let the first rendering and anything it queues run before the test
    // looks.
    auto screen = std::make_unique<AuthenticateViewController>();
    AuthenticateViewController* signIn = screen.get();
    auto model = AuthenticateModel::make(TransactionStructure(link, sameDevice),
                                         NotificationCenter::defaultCenter(), signIn->modelDelegate());
    signIn->setModel(std::move(model));
    host_ = std::make_unique<ScreenHost>(std::move(screen));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return signIn;
}

void AuthenticateViewControllerTest::installPasswordIdentity(int iterations, bool knownToSite) {
    // iterations sets how much stretching the unlock needs; keyboardAloneSignsIn and
    // wrongThenRightPassword use 6 so the check lasts long enough to watch.
    const S4Identity identity = passwordIdentity(fixture_, password, iterations);
    QVERIFY(identity.type1Record);
    QVERIFY(Client::shared().save(identity));
    if (!knownToSite)
        return;
    const auto [suk, vuk] = FixtureIdentity::serverUnlockKeys(fixture_.identityLockKey);
    site_->addAccount(FixtureIdentity::sitePublicKey(fixture_.identityMasterKey, QStringLiteral("127.0.0.1")),
                      {suk, vuk});
}

void AuthenticateViewControllerTest::keepBiometricRecord() {
    // As after a password unlock on a device that can check presence.
    presence_->setAvailable(true);
    const std::optional<S4Identity> identity = Client::shared().insecureStorage().defaultIdentity();
    QVERIFY(identity);
    // Unlocking with the last argument true leaves a biometric-encrypted developed password in
    // insecure storage.
    QVERIFY(S4Type1Unlock::unlock(*identity->type1Record, password, true));
    QVERIFY(Client::shared().insecureStorage().biometricEncryptedDevelopedPassword());
    // Emptying the secure storage drops the held password, so only the biometric record remains.
    Client::shared().setSecureStorage(SecureStorage{});
}

std::vector<TestSQRLSite::RecordedRequest>
AuthenticateViewControllerTest::requestsFor(const QString& command) const {
    std::vector<TestSQRLSite::RecordedRequest> matching;
    for (const auto& request : site_->requests()) {
        if (request.client.value("cmd") == command)
            matching.push_back(request);
    }
    return matching;
}

void AuthenticateViewControllerTest::renderingByCredential_data() {
    QTest::addColumn<bool>("record");
    QTest::addColumn<bool>("presenceAvailable");
    QTest::addColumn<int>("biometry");
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<QString>("buttonTitle");

    const QStringList password{"passwordAuthStackView", "passwordButton"};
    // Biometric controls appear only with a record and available presence. The biometry type picks
    // the fingerprint or face button; every other row shows the password controls.
    QTest::newRow("no record") << false << true << int(BiometryType::TouchID) << password
                               << "Sign in with Password";
    QTest::newRow("record, presence unavailable")
        << true << false << int(BiometryType::TouchID) << password << "Sign in with Password";
    QTest::newRow("record, fingerprint")
        << true << true << int(BiometryType::TouchID) << QStringList{"touchIDButton", "dropBiometricsButton"}
        << "Sign in with Touch ID";
    QTest::newRow("record, face") << true << true << int(BiometryType::FaceID)
                                  << QStringList{"faceIDButton", "dropBiometricsButton"}
                                  << "Sign in with Face ID";
}

void AuthenticateViewControllerTest::renderingByCredential() {
    QFETCH(bool, record);
    QFETCH(bool, presenceAvailable);
    QFETCH(int, biometry);
    QFETCH(QStringList, controls);
    QFETCH(QString, buttonTitle);

    installPasswordIdentity();
    if (record)
        keepBiometricRecord();
    presence_->setAvailable(presenceAvailable);
    presence_->setBiometryType(static_cast<BiometryType>(biometry));
    AuthenticateViewController& screen = *show(site_->issueLink());

    QTRY_COMPARE(shownCredentials(screen), controls);
    // The primary button: the biometric one when shown, otherwise the password button.
    const char* button = controls.contains("touchIDButton")  ? "touchIDButton"
                         : controls.contains("faceIDButton") ? "faceIDButton"
                                                             : "passwordButton";
    QCOMPARE(title(screen, button), buttonTitle);
    QVERIFY(find<Button>(screen, button)->isEnabled());
    QCOMPARE(title(screen, "dropBiometricsButton"), QStringLiteral("Use Password"));
    // The field has a placeholder only when the password controls are offered.
    QCOMPARE(find<QLineEdit>(screen, "passwordEntryField")->placeholderText(),
             controls.contains("passwordButton") ? QStringLiteral("Enter Password") : QString());
    // The screen as a login starts: domain, credential and ring; no status; the ring says "Tap".
    QVERIFY(shown(screen, "authButtonStackview"));
    QVERIFY(shown(screen, "authDomainStackview"));
    QVERIFY(shown(screen, "progressStackview"));
    QVERIFY(!shown(screen, "statusMessageStackView"));
    QTRY_COMPARE(find<ZySQRLBaseUILabel>(screen, "authDomainLabel")->text(), QStringLiteral("127.0.0.1"));
    QVERIFY(!shown(screen, "beforeAuthDomainLabel"));
    QCOMPARE(find<ZyProgressView>(screen, "progressIndicator")->PercentageLabelText(), QStringLiteral("Tap"));
    QCOMPARE(find<ZyProgressView>(screen, "progressIndicator")->ActionLabelText(),
             QStringLiteral("to Log On"));
    // Nothing reaches the site before the user acts.
    QVERIFY(site_->requests().empty());
}

void AuthenticateViewControllerTest::wrongThenRightPassword() {
    // Enough stretching that the check is still running when the screen renders.
    installPasswordIdentity(6);
    AuthenticateViewController& screen = *show(site_->issueLink());
    QTRY_COMPARE(shownCredentials(screen), QStringList({"passwordAuthStackView", "passwordButton"}));

    find<QLineEdit>(screen, "passwordEntryField")->setText(QStringLiteral("wrong password"));
    QTest::mouseClick(find<Button>(screen, "passwordButton"), Qt::LeftButton);
    // The check starts synchronously on the click, and the credential block hides at once.
    QVERIFY(screen.model()->working());
    QVERIFY(!shown(screen, "authButtonStackview"));
    // A rendering in the middle of the check must keep the password controls hidden and disabled.
    screen.updateViewFromModel();
    QTRY_VERIFY(!shown(screen, "passwordAuthStackView"));
    QVERIFY(!find<Button>(screen, "passwordButton")->isEnabled());
    QVERIFY(!find<QLineEdit>(screen, "passwordEntryField")->isEnabled());

    // The wrong password fails locally, with a toast, well within 30 s.
    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(screen), QStringList{"Incorrect Password Supplied"}, 30000);
    QVERIFY(!screen.model()->working());
    QCOMPARE(screen.model()->state().kind(), Kind::Idle);
    QTRY_COMPARE(shownCredentials(screen), QStringList({"passwordAuthStackView", "passwordButton"}));
    QVERIFY(shown(screen, "authButtonStackview"));
    QVERIFY(find<Button>(screen, "passwordButton")->isEnabled());
    // The ring is reset to no tasks and to "Tap".
    QCOMPARE(find<ZyProgressView>(screen, "progressIndicator")->totalTasks(), 0);
    QCOMPARE(find<ZyProgressView>(screen, "progressIndicator")->PercentageLabelText(), QStringLiteral("Tap"));
    // A wrong password never reaches the site.
    QVERIFY(site_->requests().empty());

    find<QLineEdit>(screen, "passwordEntryField")->setText(password);
    QTest::mouseClick(find<Button>(screen, "passwordButton"), Qt::LeftButton);
    // The right password sets the ring to two tasks as soon as the click lands.
    QCOMPARE(find<ZyProgressView>(screen, "progressIndicator")->totalTasks(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(screen.model()->state().kind(), Kind::Complete, 60000);
    const auto idents = requestsFor("ident");
    QCOMPARE(idents.size(), std::size_t(1));
    QCOMPARE(idents[0].ids, TestSQRLSite::Check::Valid);
    // After the login no developed password stays in secure storage.
    QVERIFY(!heldPassword());
}

void AuthenticateViewControllerTest::refusedPresenceReturnsToTheChoice_data() {
    QTest::addColumn<PresenceAnswer>("answer");
    QTest::newRow("refused") << PresenceAnswer::Refused;
    QTest::newRow("cancelled") << PresenceAnswer::Cancelled;
    QTest::newRow("unavailable") << PresenceAnswer::Unavailable;
}

void AuthenticateViewControllerTest::refusedPresenceReturnsToTheChoice() {
    // Each of the three answers must end the attempt the same way.
    QFETCH(PresenceAnswer, answer);
    installPasswordIdentity();
    keepBiometricRecord();
    AuthenticateViewController& screen = *show(site_->issueLink());
    QTRY_COMPARE(shownCredentials(screen), QStringList({"touchIDButton", "dropBiometricsButton"}));

    presence_->clearPrompts();
    presence_->enqueue(answer);
    QTest::mouseClick(find<Button>(screen, "touchIDButton"), Qt::LeftButton);
    // The click must actually have prompted for presence.
    QVERIFY(!presence_->prompts().isEmpty());
    // After the answer the model is back to Idle, with no tasks and no request sent.
    QCOMPARE(screen.model()->state().kind(), Kind::Idle);
    QTRY_VERIFY(shown(screen, "authButtonStackview"));
    QCOMPARE(find<ZyProgressView>(screen, "progressIndicator")->totalTasks(), 0);
    QVERIFY(site_->requests().empty());

    // Confirmed the second time, the login runs.
    QTest::mouseClick(find<Button>(screen, "touchIDButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(screen.model()->state().kind(), Kind::Complete, 30000);
    QCOMPARE(requestsFor("ident").size(), std::size_t(1));
}

void AuthenticateViewControllerTest::usePasswordDropsTheRecord() {
    installPasswordIdentity();
    keepBiometricRecord();
    AuthenticateViewController& screen = *show(site_->issueLink());
    QTRY_COMPARE(shownCredentials(screen), QStringList({"touchIDButton", "dropBiometricsButton"}));
    QTest::mouseClick(find<Button>(screen, "dropBiometricsButton"), Qt::LeftButton);
    // The record is dropped from storage as soon as the click is handled.
    QVERIFY(!Client::shared().insecureStorage().biometricEncryptedDevelopedPassword());
    QTRY_COMPARE(shownCredentials(screen), QStringList({"passwordAuthStackView", "passwordButton"}));
}

void AuthenticateViewControllerTest::switchRules_data() {
    QTest::addColumn<bool>("sameDevice");
    QTest::addColumn<bool>("cellular");
    QTest::addColumn<bool>("cpsRequested");
    QTest::addColumn<bool>("mitmRequested");
    QTest::addColumn<bool>("cpsOn");
    QTest::addColumn<bool>("mitmOn");

    // On this computer, spoofing protection follows the request, cellular or not. For a scanned
    // code it is always off, and MITM protection is on only when requested and not over cellular.
    QTest::newRow("this computer, both requested") << true << false << true << true << true << true;
    QTest::newRow("this computer, none requested") << true << false << false << false << false << false;
    QTest::newRow("this computer, cellular") << true << true << true << true << true << true;
    QTest::newRow("scanned, both requested") << false << false << true << true << false << true;
    QTest::newRow("scanned, cellular") << false << true << true << true << false << false;
    QTest::newRow("scanned, MITM not requested") << false << false << true << false << false << false;
}

void AuthenticateViewControllerTest::switchRules() {
    QFETCH(bool, sameDevice);
    QFETCH(bool, cellular);
    QFETCH(bool, cpsRequested);
    QFETCH(bool, mitmRequested);
    QFETCH(bool, cpsOn);
    QFETCH(bool, mitmOn);

    // Flag values handed to the fake reachability provider, by the names given here.
    constexpr std::uint32_t reachable = 0x2;
    constexpr std::uint32_t cellularLink = 0x40000;
    transaction_p::setReachabilityProviderForTesting(
        std::make_shared<FakeReachabilityProvider>(cellular ? reachable | cellularLink : reachable));
    installPasswordIdentity();
    AuthenticateViewController& screen = *show(site_->issueLink(), sameDevice);
    // The requests are set directly on the model's transaction, and the next rendering must apply
    // them.
    screen.model()->transactionStruct().userRequestedCPSProtection = cpsRequested;
    screen.model()->transactionStruct().userRequestedMITMProtection = mitmRequested;
    // Checked the other way first, so the rendering must set both.
    find<Switch>(screen, "cpsSwitch")->setChecked(!cpsOn);
    find<Switch>(screen, "mitmSwitch")->setChecked(!mitmOn);
    screen.updateViewFromModel();
    QTRY_COMPARE(find<Switch>(screen, "cpsSwitch")->isChecked(), cpsOn);
    QCOMPARE(find<Switch>(screen, "mitmSwitch")->isChecked(), mitmOn);
    QCOMPARE(find<ZySQRLBaseUILabel>(screen, "cpsLabel")->text(), QStringLiteral("Spoofing Protection"));
    QCOMPARE(find<ZySQRLBaseUILabel>(screen, "mitmLabel")->text(), QStringLiteral("MITM Protection"));
}

void AuthenticateViewControllerTest::eachSwitchSitsBesideItsUnwrappedLabel() {
    installPasswordIdentity();
    AuthenticateViewController& screen = *show(site_->issueLink());
    QWidget* view = screen.view();
    // Geometry is read only after the view is shown and laid out.
    QTRY_VERIFY(view->isVisible() && view->width() > 0);
    // Starts empty, and an empty QRect intersects nothing, so the first row passes the overlap
    // check.
    QRect previous;
    for (const char* name : {"cps", "mitm"}) {
        auto* text = find<ZySQRLBaseUILabel>(screen, (QByteArray(name) + "Label").constData());
        QWidget* toggle = find<Switch>(screen, (QByteArray(name) + "Switch").constData());
        const QRect textFrame = frameIn(*text, *view);
        const QRect toggleFrame = frameIn(*toggle, *view);
        // Each switch lies inside the view, to the right of its label, with their centres within 2
        // px vertically.
        QVERIFY(view->rect().contains(toggleFrame));
        QVERIFY(textFrame.right() < toggleFrame.left());
        QVERIFY(std::abs(textFrame.center().y() - toggleFrame.center().y()) <= 2);
        // The label's height at its width stays under two lines, so it is not wrapped.
        QVERIFY2(text->heightForWidth(text->width()) < 2 * text->fontMetrics().height(), name);
        QVERIFY(!toggleFrame.intersects(previous));
        // The next row must not overlap this row's switch or label.
        previous = toggleFrame.united(textFrame);
    }
}

void AuthenticateViewControllerTest::scannedCodeKeepsSpoofingProtectionOff() {
    installPasswordIdentity();
    AuthenticateViewController& screen = *show(site_->issueLink(), false);
    auto* cps = find<Switch>(screen, "cpsSwitch");
    screen.model()->transactionStruct().userRequestedCPSProtection = false;
    int updates = 0;
    // The observation lives until the test returns and counts every model update.
    auto observation = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("AuthenticateModel.updated"), [&](const Notification&) { ++updates; });
    // The click records the request and posts an update, but the rendering must turn the switch
    // back off for a scanned code.
    cps->click();
    QVERIFY(screen.model()->transactionStruct().userRequestedCPSProtection);
    QVERIFY(updates > 0);
    QTRY_VERIFY(!cps->isChecked());
}

void AuthenticateViewControllerTest::questionAnswers_data() {
    QTest::addColumn<int>("serverButtons");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("btn");

    // The titles are the server's answers plus "Cancel", or "OK" and "Cancel" without answers. btn
    // is the chosen answer's 1-based index, or "0" for OK.
    QTest::newRow("two answers, first") << 2 << 0 << QStringList{"Yes", "No", "Cancel"} << "1";
    QTest::newRow("two answers, second") << 2 << 1 << QStringList{"Yes", "No", "Cancel"} << "2";
    QTest::newRow("one answer") << 1 << 0 << QStringList{"Yes", "Cancel"} << "1";
    QTest::newRow("no answer") << 0 << 0 << QStringList{"OK", "Cancel"} << "0";
}

void AuthenticateViewControllerTest::questionAnswers() {
    QFETCH(int, serverButtons);
    QFETCH(int, chosen);
    QFETCH(QStringList, titles);
    QFETCH(QString, btn);

    installPasswordIdentity();
    AuthenticateViewController& screen = *show(site_->issueLink());
    // The first entry is the question itself; its markup must reach the alert unchanged.
    std::vector<ASKParameter::ASKButton> entries{{QStringLiteral("Accept the terms <b>now</b>?"), {}, false}};
    const QStringList answers{"Yes", "No"};
    for (int i = 0; i < serverButtons; ++i)
        entries.push_back({answers[i], {}, false});
    // The remaining entries become the answer buttons.
    screen.presentAsk(entries);
    QTRY_VERIFY(presentedAlert(screen));
    AlertController* alert = presentedAlert(screen);
    QCOMPARE(alert->alertTitle(), std::optional(QStringLiteral("Question From Server at: 127.0.0.1")));
    QCOMPARE(alert->message(), std::optional(QStringLiteral("Accept the terms <b>now</b>?")));
    QStringList shownTitles;
    for (const AlertAction& action : alert->actions())
        shownTitles << action.title;
    QCOMPARE(shownTitles, titles);

    alert->choose(std::size_t(chosen));
    QTRY_VERIFY(screen.model()->transactionStruct().selectedButton.has_value());
    // The choice lands on the model's transaction as the selected button.
    QCOMPARE(toString(*screen.model()->transactionStruct().selectedButton), btn);
    // Without a biometric record the password is asked for again.
    QTRY_COMPARE(shownCredentials(screen), QStringList({"passwordAuthStackView", "passwordButton"}));
    QVERIFY(shown(screen, "authButtonStackview"));
    // The screen stays in place after the answer.
    QCOMPARE(host_->shown(), &screen);
}

void AuthenticateViewControllerTest::questionCancelled() {
    installPasswordIdentity();
    AuthenticateViewController& screen = *show(site_->issueLink());
    // Without a nut pile the alert's title names the domain as "Unknown".
    screen.model()->transactionStruct().nutPile.clear();
    screen.presentAsk({{QStringLiteral("Continue?"), {}, false}});
    QTRY_VERIFY(presentedAlert(screen));
    AlertController* alert = presentedAlert(screen);
    QCOMPARE(alert->alertTitle(), std::optional(QStringLiteral("Question From Server at: Unknown")));
    // Watches whether the model is freed, without keeping it alive.
    const std::weak_ptr<AuthenticateModel> model = screen.model();
    // The last action is Cancel, which ends the login and goes back to the scanner.
    alert->choose(alert->actions().size() - 1);
    QTRY_VERIFY(host_->shownAs<QRScannerViewController>());
    QTRY_VERIFY(model.expired());
}

void AuthenticateViewControllerTest::answeredQuestionAfterPasswordUnlock() {
    installPasswordIdentity();
    site_->setScenario(Scenario::QuestionWithTwoButtons);
    AuthenticateViewController& screen = *show(site_->issueLink());
    find<QLineEdit>(screen, "passwordEntryField")->setText(password);
    QTest::mouseClick(find<Button>(screen, "passwordButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(presentedAlert(screen), 30000);
    QCOMPARE(screen.model()->state().kind(), Kind::Ask);
    // The question arrives with no developed password held.
    QVERIFY(!heldPassword());
    // Index 1 is the second answer, so the ident must carry btn "2".
    presentedAlert(screen)->choose(1);
    // The password again (the field gave it up to the first check), then the ident with the answer.
    QTRY_VERIFY(shown(screen, "authButtonStackview"));
    QTRY_VERIFY(find<Button>(screen, "passwordButton")->isEnabled());
    QVERIFY(find<QLineEdit>(screen, "passwordEntryField")->text().isEmpty());
    find<QLineEdit>(screen, "passwordEntryField")->setText(password);
    QTest::mouseClick(find<Button>(screen, "passwordButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(screen.model()->state().kind(), Kind::Complete, 30000);
    const auto idents = requestsFor("ident");
    QCOMPARE(idents.size(), std::size_t(1));
    QCOMPARE(idents[0].client.value("btn"), QStringLiteral("2"));
    QCOMPARE(idents[0].ids, TestSQRLSite::Check::Valid);
}

void AuthenticateViewControllerTest::statusTexts_data() {
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<QString>("text");

    QTest::newRow("stale nut")
        << Scenario::StaleNut
        << "Your SQRL choked on a stale nut.  Please refresh the login page of the website "
           "you are trying to log into and try again";
    QTest::newRow("identity superseded")
        << Scenario::SupersededIdentity
        << "An error ocurred and we don't like it.  This is not an error that we are handling well at the "
           "moment.  "
           "Its description is as follows: I have not yet written this localized error description";
    // The expected text ends in the same description that the site's hard-error reply yields.
    QTest::newRow("site failure")
        << Scenario::ReplyHardError
        << "An error ocurred and we don't like it.  This is not an error that we are handling well at the "
           "moment.  "
           "Its description is as follows: " +
               SQRLResponseError(SQRLResponseError::Code::HardError, TIF(0x0C4)).localizedDescription();
}

void AuthenticateViewControllerTest::statusTexts() {
    QFETCH(Scenario, scenario);
    QFETCH(QString, text);

    installPasswordIdentity();
    site_->setScenario(scenario);
    AuthenticateViewController& screen = *show(site_->issueLink());
    find<QLineEdit>(screen, "passwordEntryField")->setText(password);
    QTest::mouseClick(find<Button>(screen, "passwordButton"), Qt::LeftButton);
    // Each scenario ends the login in the Error state.
    QTRY_COMPARE_WITH_TIMEOUT(screen.model()->state().kind(), Kind::Error, 30000);
    QTRY_COMPARE(screen.statusText(), text);
    QCOMPARE(find<ZySQRLBaseUILabel>(screen, "statusMessageLabel")->text(), text);
    QVERIFY(shown(screen, "statusMessageStackView"));
    // The status replaces the domain and the ring, and its button offers "Try Again".
    QVERIFY(!shown(screen, "authDomainStackview"));
    QVERIFY(!shown(screen, "progressStackview"));
    QCOMPARE(title(screen, "statusMessageButton1"), QStringLiteral("Try Again"));
}

void AuthenticateViewControllerTest::directStatusTexts() {
    installPasswordIdentity();
    AuthenticateViewController& screen = *show(site_->issueLink());
    const auto ip = std::make_exception_ptr(
        AuthenticateModelError(AuthenticateModelError::Code::ClientAndBrowserIPMissmatch));
    // The error is reported to the screen directly, with no exchange with the site.
    screen.showError(ip);
    QTRY_COMPARE(
        screen.statusText(),
        AuthenticateModelError(AuthenticateModelError::Code::ClientAndBrowserIPMissmatch).errorDescription());
    QVERIFY(shown(screen, "statusMessageStackView"));
    // An error without a description: the fixed text alone, ending in ": ".
    screen.showUnhandledError(std::make_exception_ptr(std::runtime_error("")));
    QTRY_COMPARE(
        screen.statusText(),
        QStringLiteral("An error ocurred and we don't like it.  This is not an error that we are handling "
                       "well at the moment.  Its description is as follows: "));
    // A second report keeps the status shown.
    QVERIFY(shown(screen, "statusMessageStackView"));
    // A third report replaces the status text.
    screen.showNotAssociated();
    QTRY_COMPARE(
        screen.statusText(),
        QStringLiteral("When you tried to authenticate the website did not recognise you.  SQRL has sent "
                       "the required information and you can complete the signup back in the website"));
}

void AuthenticateViewControllerTest::completionSaysSo_data() {
    QTest::addColumn<bool>("knownToSite");
    QTest::addColumn<QString>("status");
    // A returning identity reads as a completed login. An identity new to the site gets the
    // unknown-identity status.
    QTest::newRow("returning identity") << true << Texts::LoginComplete();
    QTest::newRow("identity new to the site") << false << Texts::UnknownIdentityAtSite();
}

// No browser waits: the screen stays, and shows that the site signed the user in.
void AuthenticateViewControllerTest::completionSaysSo() {
    QFETCH(bool, knownToSite);
    QFETCH(QString, status);
    installPasswordIdentity(1, knownToSite);
    site_->setScenario(Scenario::ReturningUser);
    AuthenticateViewController& screen = *show(site_->issueLink());
    find<QLineEdit>(screen, "passwordEntryField")->setText(password);
    QTest::mouseClick(find<Button>(screen, "passwordButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(screen.model()->state().kind(), Kind::Complete, 30000);

    auto* ring = find<ZyProgressView>(screen, "progressIndicator");
    // The ring is full, reads 100% and names the action as complete.
    QTRY_COMPARE(ring->percentageLabel()->text(), QStringLiteral("100%"));
    QTRY_COMPARE(ring->actionLabel()->text(), Texts::Complete());
    QCOMPARE(ring->ringStrokeEnd(), 1.0);
    QTRY_COMPARE(screen.statusText(), status);
    // The text is the localized one, not its key.
    QVERIFY(!Texts::LoginComplete().contains(QStringLiteral("LoginComplete")));
    for (const char* name :
         {"authDomainStackview", "progressStackview", "statusMessageStackView", "statusMessageButton1"})
        QVERIFY2(shown(screen, name), name);
    // Nothing is left to unlock, switch or cancel; "Done" is the way back.
    for (const char* name : {"authButtonStackview", "switchStackView", "cancelButton"})
        QVERIFY2(!shown(screen, name), name);
    QCOMPARE(title(screen, "statusMessageButton1"), Texts::Done());
    // A later rendering keeps it so.
    screen.updateViewFromModel();
    QCoreApplication::processEvents();
    QVERIFY(!shown(screen, "authButtonStackview"));
    QCOMPARE(host_->shown(), &screen);

    QTest::mouseClick(find<Button>(screen, "statusMessageButton1"), Qt::LeftButton);
    // "Done" replaces the sign-in screen with a scanner.
    QVERIFY(host_->shownAs<QRScannerViewController>());
}

void AuthenticateViewControllerTest::completionHandsTheAddressToTheBrowser() {
    installPasswordIdentity();
    const QString link = site_->issueLink();
    AuthenticateViewController& screen = *show(link);
    // The browser page hands the link to the loopback server and waits for the answer.
    const QByteArray path =
        link.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // Runs on its own thread because recv blocks until the server closes, while the main thread
    // must keep the event loop running through the QTRY checks.
    auto answer = std::async(std::launch::async, [path] {
        const QByteArray request =
            "GET /" + path +
            " HTTP/1.1\r\nHost: localhost:25519\r\nUser-Agent: Mozilla/5.0 (X11; Linux "
            "x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
            "Safari/537.36\r\nConnection: close\r\n\r\n";
        const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(SQRLWebserver::SQRL_HTTP_PORT);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QByteArray reply;
        // If the connection fails, the reply stays empty and the Location check below fails.
        if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            (void)::send(sock, request.constData(), static_cast<size_t>(request.size()), 0);
            char buffer[4096];
            // Reads until the server closes, as the request asked with "Connection: close".
            for (ssize_t n; (n = ::recv(sock, buffer, sizeof(buffer), 0)) > 0;)
                reply.append(buffer, n);
        }
        ::close(sock);
        return reply;
    });
    // The loopback request sets the transaction's cps value, and the browser is told from the
    // request's user agent.
    QTRY_VERIFY_WITH_TIMEOUT(screen.model()->transactionStruct().cps, 10000);
    QCOMPARE(screen.model()->browser(), std::optional(Browser::Chrome));

    find<QLineEdit>(screen, "passwordEntryField")->setText(password);
    QTest::mouseClick(find<Button>(screen, "passwordButton"), Qt::LeftButton);
    // After the login, the opener is asked once to open the site's page in that browser, with the
    // fragment "Done".
    QTRY_COMPARE_WITH_TIMEOUT(opener_->opened().size(), std::size_t(1), 30000);
    const FakeBrowserOpener::Opened opened = opener_->opened().front();
    QCOMPARE(opened.program, std::optional(BrowserProgram::Chrome));
    QCOMPARE(opened.url.fragment(), QStringLiteral("Done"));
    // get() waits for the thread. The server's answer redirects to the site's success URL.
    QVERIFY(answer.get().contains("Location: " + site_->successURL().toUtf8()));
    // The sign-in screen stays 2 s, then a new scanner takes its place.
    QCOMPARE(host_->shown(), &screen);
    const std::weak_ptr<AuthenticateModel> model = screen.model();
    QTRY_VERIFY_WITH_TIMEOUT(host_->shownAs<QRScannerViewController>(), 5000);
    // The screen, the model and its loopback server go with it.
    QTRY_VERIFY_WITH_TIMEOUT(model.expired(), 5000);
    // The port is free as soon as the model has gone.
    QVERIFY(portIsFree());
}

void AuthenticateViewControllerTest::cancelEndsTheLogin() {
    installPasswordIdentity();
    // This unlock leaves a developed password held, which cancel must drop.
    QVERIFY(S4Type1Unlock::unlock(*Client::shared().insecureStorage().defaultIdentity()->type1Record,
                                  password, true));
    QVERIFY(heldPassword());
    // The delayed reply keeps a request in flight while cancel is clicked.
    site_->setReplyDelay(std::chrono::milliseconds(3000));
    site_->setScenario(Scenario::SlowReply);
    AuthenticateViewController& screen = *show(site_->issueLink());
    // The screen's loopback server holds the port while the login is open.
    QVERIFY(!portIsFree());
    // A request in flight holds the model; the login ends all the same.
    screen.startBiometricAuthentication();
    QTRY_COMPARE(screen.model()->state().kind(), Kind::Query);
    const std::weak_ptr<AuthenticateModel> model = screen.model();
    QTest::mouseClick(find<Button>(screen, "cancelButton"), Qt::LeftButton);
    // Port, held password and screen are all released on the click itself, not later.
    QVERIFY(portIsFree());
    QVERIFY(!heldPassword());
    QVERIFY(host_->shownAs<QRScannerViewController>());
    // The request in flight holds the model for a while, but the model must still be freed.
    QTRY_VERIFY_WITH_TIMEOUT(model.expired(), 10000);
}

void AuthenticateViewControllerTest::disappearingEmptiesTheFields() {
    installPasswordIdentity();
    AuthenticateViewController& screen = *show(site_->issueLink());
    find<QLineEdit>(screen, "passwordEntryField")->setText(password);
    find<QLineEdit>(screen, "userNameEntryField")->setText(QStringLiteral("someone"));
    // Pushing another controller makes the sign-in screen disappear.
    host_->root().current()->pushViewController(std::make_unique<ViewController>(), false);
    QTRY_VERIFY(find<QLineEdit>(screen, "passwordEntryField")->text().isEmpty());
    QVERIFY(find<QLineEdit>(screen, "userNameEntryField")->text().isEmpty());
}

void AuthenticateViewControllerTest::keyboardRaisesTheContent() {
    installPasswordIdentity();
    AuthenticateViewController& screen = *show(site_->issueLink());
    QWidget* window = screen.view()->window();
    // The view's bottom edge in window coordinates. The overlap of the keyboard frame with it
    // becomes the bottom constant: a 300 px frame ending at the bottom gives 300.
    const int bottom = screen.view()->mapTo(window, QPoint(0, screen.view()->height())).y();
    const auto post = [&](const QString& name, const QRect& frame) {
        NotificationCenter::defaultCenter().post(name, QVariantMap{{keyboardFrameEndUserInfoKey, frame}});
    };
    post(keyboardWillShowNotification, QRect(0, bottom - 300, window->width(), 300));
    QCOMPARE(screen.bottomLayoutConstant(), 300);
    // On hiding, the frame starts at the bottom edge, so nothing overlaps and the constant drops
    // to 0.
    post(keyboardWillHideNotification, QRect(0, bottom, window->width(), 300));
    QCOMPARE(screen.bottomLayoutConstant(), 0);
    // Without a frame the notification is ignored.
    NotificationCenter::defaultCenter().post(keyboardWillShowNotification, QVariantMap{});
    QCOMPARE(screen.bottomLayoutConstant(), 0);
}

// The field has the focus as the screen appears; Return signs in; keys typed while the check runs
// change nothing; after a wrong password the typing goes on in the field.
void AuthenticateViewControllerTest::keyboardAloneSignsIn() {
    installPasswordIdentity(6);
    AuthenticateViewController& screen = *show(site_->issueLink());
    QVERIFY(QTest::qWaitForWindowActive(screen.view()->window()));
    auto* field = find<QLineEdit>(screen, "passwordEntryField");
    QTRY_COMPARE(QApplication::focusWidget(), field);

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("wrong password"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(screen.model()->working());
    // While the check runs, the focus moves to the ring.
    QCOMPARE(QApplication::focusWidget(), find<ZyProgressView>(screen, "progressIndicator"));
    const bool cps = find<Switch>(screen, "cpsSwitch")->isChecked();
    const bool mitm = find<Switch>(screen, "mitmSwitch")->isChecked();
    // Space, Return and Tab sent to the ring during the check must not toggle a switch or leave
    // the screen.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Return})
        QTest::keyClick(QApplication::focusWidget(), key);
    QCOMPARE(find<Switch>(screen, "cpsSwitch")->isChecked(), cps);
    QCOMPARE(find<Switch>(screen, "mitmSwitch")->isChecked(), mitm);
    QCOMPARE(host_->shown(), &screen);

    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(screen), QStringList{"Incorrect Password Supplied"}, 30000);
    // After the toast, the focus returns to the field without a click.
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QVERIFY(site_->requests().empty());
    // Ctrl+A selects the wrong text, so the typing replaces it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, password);
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(screen.model()->state().kind(), Kind::Complete, 60000);
    QCOMPARE(requestsFor("ident").size(), std::size_t(1));
}

void AuthenticateViewControllerTest::tabFollowsTheScreenFromTopToBottom() {
    installPasswordIdentity();
    AuthenticateViewController& screen = *show(site_->issueLink());
    QVERIFY(QTest::qWaitForWindowActive(screen.view()->window()));
    QTRY_COMPARE(QApplication::focusWidget(), find<QLineEdit>(screen, "passwordEntryField"));
    QStringList order;
    // Six Tabs pass every control once and wrap back to the field; the Backtab then returns to the
    // ring.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, QStringList({"passwordButton", "cpsSwitch", "mitmSwitch", "cancelButton",
                                 "progressIndicator", "passwordEntryField"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("progressIndicator"));
}

void AuthenticateViewControllerTest::theRingStartsTheOfferedCredential_data() {
    QTest::addColumn<bool>("record");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("starts");
    // The ring starts a login with a typed password or with a biometric record. Without either it
    // does nothing.
    QTest::newRow("the typed password") << false << password << true;
    QTest::newRow("no password typed yet") << false << QString() << false;
    QTest::newRow("the presence check") << true << QString() << true;
}

void AuthenticateViewControllerTest::theRingStartsTheOfferedCredential() {
    QFETCH(bool, record);
    QFETCH(QString, typed);
    QFETCH(bool, starts);
    installPasswordIdentity();
    if (record)
        keepBiometricRecord();
    AuthenticateViewController& screen = *show(site_->issueLink());
    QVERIFY(QTest::qWaitForWindowActive(screen.view()->window()));
    auto* ring = find<ZyProgressView>(screen, "progressIndicator");
    // Waits until the first rendering makes the ring tappable.
    QTRY_VERIFY(ring->isTappable());
    auto* field = find<QLineEdit>(screen, "passwordEntryField");
    QTest::keyClicks(field, typed);
    presence_->clearPrompts();
    // Clicks the ring at its centre.
    QTest::mouseClick(ring, Qt::LeftButton, {}, ring->rect().center());
    // A presence prompt appears only when a biometric record is offered.
    QCOMPARE(presence_->prompts().isEmpty(), !record);
    if (!starts) {
        QCOMPARE(ring->totalTasks(), 0);
        // With nothing to offer, the focus goes to the password field.
        QCOMPARE(QApplication::focusWidget(), field);
        // Lets any queued request go out, so an empty request log really means nothing was sent.
        QCoreApplication::processEvents();
        QVERIFY(site_->requests().empty());
        return;
    }
    // Once a login starts, the ring stops being tappable.
    QVERIFY(!ring->isTappable());
    QTRY_COMPARE_WITH_TIMEOUT(screen.model()->state().kind(), Kind::Complete, 60000);
    QCOMPARE(requestsFor("ident").size(), std::size_t(1));
}

QTEST_MAIN(AuthenticateViewControllerTest)
#include "AuthenticateViewControllerTest.moc"
