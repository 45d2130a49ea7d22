// The sign-in area: the scanner screen and the sign-in screen in its states.

#include "Gallery.h"

#include "app/ZyRootViewController.h"
#include "identity/ByteView.h"
#include "keeping/Client.h"
#include "keeping/S4Type1Unlock.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/NotificationCenter.h"
#include "protocol/AuthenticateModel.h"
#include "protocol/SQRLHTTPTransport.h"
#include "protocol/SQRLWebserver.h"
#include "screens/ScreenScenes.h"
#include "screens/signin/AuthenticateViewController.h"
#include "screens/signin/QRScannerViewController.h"
#include "screens/signin/SelfDismissingNagViewController.h"
#include "screens/signin/SignInFixture.h"
#include "support/FixtureIdentity.h"
#include "support/TestServices.h"
#include "support/TestSQRLSite.h"
#include "uikit/Button.h"
#include "uikit/SceneRegistry.h"
#include "widgets/ZyProgressView.h"

#include <functional>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

using namespace signet;

namespace {

const QString link =
    QStringLiteral("sqrl://example.com/sqrl?nut=0123456789abcdef&can=aHR0cHM6Ly9leGFtcGxlLmNvbS8");
const QString password = QStringLiteral("secret");

// A sign-in screen for a login that serves no browser: the gallery must not hold the port.
std::unique_ptr<AuthenticateViewController> signInScreen(const QString& text = link) {
    // The model is built with the screen's own delegate, and its server, when there is one, is
    // stopped before the screen takes the model.
    auto screen = std::make_unique<AuthenticateViewController>();
    auto model = AuthenticateModel::make(TransactionStructure(text, true),
                                         NotificationCenter::defaultCenter(), screen->modelDelegate());
    if (SQRLWebserver* server = model->SQRLWWW())
        server->stop();
    screen->setModel(std::move(model));
    return screen;
}

// The reference is taken before ownership moves into the root container, since the unique pointer
// is empty after the move. The short pump lets the screen settle before the caller uses it.
AuthenticateViewController& showSignIn(Gallery& gallery, const QString& text = link) {
    auto screen = signInScreen(text);
    AuthenticateViewController& shown = *screen;
    gallery.window(std::make_unique<ZyRootViewController>(std::move(screen)));
    pump(100);
    return shown;
}

// Working: the password check runs, the credential stack is away and the ring follows. The stored
// identity asks for many stretching rounds, so the check is still under way when it is drawn.
void renderPasswordCheckUnderWay(Gallery& gallery, const testing::FixtureIdentity& fixture) {
    // A copy of the fixture identity with 150 iterations is saved in place of the fixture's, so
    // the check lasts long enough to be caught at half way. The original is saved again at the
    // end.
    S4Identity slow = fixture.identity();
    slow.type1Record->scryptIterationCount = 150;
    if (!Client::shared().save(slow)) {
        gallery.fail(QStringLiteral("the slow identity was not kept"));
        return;
    }
    AuthenticateViewController& screen = showSignIn(gallery);
    screen.view()
        ->findChild<QLineEdit*>(QStringLiteral("passwordEntryField"))
        ->setText(QStringLiteral("secret"));
    screen.startPasswordAuthentication();
    auto* ring = screen.view()->findChild<ZyProgressView*>();
    QElapsedTimer clock;
    clock.start();
    // The loop pumps in 20 ms steps until the ring reaches half or 30 seconds pass. A missing ring
    // ends the wait at once.
    while (ring && ring->progress() < 0.5F && clock.elapsed() < 30000)
        pump(20);
    // The section fails unless the ring exists, has passed half and the model is still working.
    // The picture is saved either way.
    if (!ring || ring->progress() < 0.5F || !screen.model()->working())
        gallery.fail(QStringLiteral("the password check was not under way"));
    gallery.save(QStringLiteral("signin-03-working"));
    // This loop waits, up to 60 seconds from the same clock start, for the check to finish, so it
    // cannot run on into the screens that follow.
    while (screen.model()->working() && clock.elapsed() < 60000)
        pump(50);
    if (!Client::shared().save(fixture.identity()))
        gallery.fail(QStringLiteral("the fixture identity was not kept"));
}

// The condition is checked once more after the loop, so a condition that becomes true right at the
// deadline still counts as met.
bool pumpUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        pump(20);
    return done();
}

// A whole login against the test site, the password typed and the button pressed; the window as
// the login left it.
QImage loginEnd(Gallery& gallery, testing::TestSQRLSite& site, const QString& name) {
    // Each login uses a link freshly issued by the given site. The password typed is the one the
    // password identity was built with.
    AuthenticateViewController& screen = showSignIn(gallery, site.issueLink());
    screen.view()->findChild<QLineEdit*>(QStringLiteral("passwordEntryField"))->setText(password);
    screen.view()->findChild<Button*>(QStringLiteral("passwordButton"))->click();
    // A login has ended once its state is either Complete or Error; any other state keeps the pump
    // going.
    const auto ended = [&screen] {
        const auto kind = screen.model()->state().kind();
        return kind == TransactionState::Kind::Complete || kind == TransactionState::Kind::Error;
    };
    if (!pumpUntil(ended, 30000))
        gallery.fail(name + QStringLiteral(": the login did not end"));
    // After the end, a further 700 ms lets the screen show its final state before the picture is
    // taken.
    pump(700);
    gallery.save(name);
    // The picture just saved is read back from the output directory. If the file is missing, Qt
    // gives a null image.
    return QImage(gallery.out().filePath(name + QStringLiteral(".png")));
}

// The three ends of a login: completed, completed at a site that did not know the identity, and
// an error (a site whose certificate is not trusted).
void renderLoginEnds(Gallery& gallery, const testing::FixtureIdentity& fixture) {
    using testing::TestSQRLSite;
    // Trusting the test CA lets `site` complete its logins. The second site's certificate comes
    // from another CA, so its login ends in an error.
    SQRLHTTPTransport::addTrustedCACertificatesForTesting(TestSQRLSite::trustedCACertificatePem());
    // The password identity replaces the fixture identity, so the typed password unlocks it.
    if (!Client::shared().save(testing::passwordIdentity(fixture, password)))
        gallery.fail(QStringLiteral("the password identity was not kept"));
    TestSQRLSite site;
    TestSQRLSite untrusted(TestSQRLSite::Certificate::OtherCA);
    if (!site.start() || !untrusted.start())
        return gallery.fail(QStringLiteral("the test site did not start"));
    site.setScenario(TestSQRLSite::Scenario::ReturningUser);

    const QImage unknown =
        loginEnd(gallery, site, QStringLiteral("signin-08-completed-identity-new-to-site"));
    const QImage completed = loginEnd(gallery, site, QStringLiteral("signin-09-completed"));
    const QImage failed = loginEnd(gallery, untrusted, QStringLiteral("signin-10-error-certificate"));

    const int gap = 16;
    // The composite is three widths plus two 16-pixel gaps wide, for example 3 × 400 + 32 = 1232
    // for 400-pixel pictures. The height comes from the completed picture alone.
    QImage sideBySide(completed.width() * 3 + gap * 2, completed.height(), QImage::Format_RGB32);
    sideBySide.fill(Qt::white);
    QPainter painter(&sideBySide);
    int x = 0;
    // The order here is completed, then new to site, then error, which differs from the order the
    // logins ran in. Each picture starts one width plus a gap to the right of the last.
    for (const QImage& end : {completed, unknown, failed}) {
        painter.drawImage(x, 0, end);
        x += end.width() + gap;
    }
    painter.end();
    const QString path = gallery.out().filePath(QStringLiteral("signin-11-login-ends-side-by-side.png"));
    if (!sideBySide.save(path))
        gallery.fail(QStringLiteral("could not write ") + path);
}

void renderSignInScreens(Gallery& gallery) {
    // The keychain and presence services are swapped for an in-memory keychain and a scripted
    // presence before any identity is saved. Presence starts unavailable.
    testing::useService<KeychainBackend>(std::make_shared<InMemoryKeychain>());
    auto presence = std::make_shared<ScriptedUserPresence>(false);
    testing::useService<UserPresence>(presence);
    registerScreenScenes();
    const testing::FixtureIdentity fixture = testing::FixtureIdentity::make();
    if (!Client::shared().save(fixture.identity()))
        gallery.fail(QStringLiteral("the fixture identity was not kept"));

    gallery.window(std::make_unique<ZyRootViewController>(std::make_unique<QRScannerViewController>()));
    gallery.save(QStringLiteral("signin-01-scanner-with-bar-items"));

    AuthenticateViewController& password = showSignIn(gallery);
    password.view()
        ->findChild<QLineEdit*>(QStringLiteral("passwordEntryField"))
        ->setText(QStringLiteral("secret"));
    gallery.save(QStringLiteral("signin-02-password"));
    // Where the keyboard's focus is shown: the field above (as the screen appears), a button, a
    // switch and the ring.
    for (const auto& [name, picture] : {std::pair{"passwordButton", "signin-02a-focused-button"},
                                        {"mitmSwitch", "signin-02b-focused-switch"},
                                        {"progressIndicator", "signin-02c-focused-ring"}}) {
        // Tab focus is given to each control in turn, and each state is saved under its own
        // picture name.
        password.view()->findChild<QWidget*>(QLatin1String(name))->setFocus(Qt::TabFocusReason);
        gallery.save(QLatin1String(picture));
    }
    // Focus goes back to the password field, where the section's own comment puts it when the
    // screen appears.
    password.view()->findChild<QLineEdit*>(QStringLiteral("passwordEntryField"))->setFocus();

    renderPasswordCheckUnderWay(gallery, fixture);

    AuthenticateViewController& status = showSignIn(gallery);
    status.showStaleNut();
    gallery.save(QStringLiteral("signin-04-status-text"));

    AuthenticateViewController& question = showSignIn(gallery);
    question.presentAsk({{QStringLiteral("Do you accept the site's new terms of use?"), {}, false},
                         {QStringLiteral("Accept"), {}, false},
                         {QStringLiteral("Decline"), {}, false}});
    gallery.save(QStringLiteral("signin-05-question-alert"));

    // Presence: a biometric record kept after a password unlock.
    presence->setAvailable(true);
    // The developed password is cached only while presence is available, so the next sign-in
    // screen shows the biometric option. Presence is turned off again after the picture.
    if (!S4Type1Unlock::cacheDevelopedPassword(ByteView(fixture.developedPassword)))
        gallery.fail(QStringLiteral("no biometric record was kept"));
    showSignIn(gallery);
    gallery.save(QStringLiteral("signin-06-presence"));
    presence->setAvailable(false);

    auto nag = SceneRegistry::instantiateInitial(QStringLiteral("SelfDismissingNag"));
    // The imposed delay is set only when the scene really is that class; otherwise the scene is
    // presented as built.
    if (auto* reminder = qobject_cast<SelfDismissingNagViewController*>(nag.get()))
        reminder->setImposedDelay(10);
    ZyRootViewController* root = nullptr;
    {
        auto container = std::make_unique<ZyRootViewController>(signInScreen());
        // The raw pointer is taken before ownership moves into the window, so the reminder can be
        // presented on the container afterwards. The 2.5 s pump lets it appear before the save.
        root = container.get();
        gallery.window(std::move(container));
    }
    root->present(std::move(nag), false);
    pump(2500);
    gallery.save(QStringLiteral("signin-07-rescue-code-reminder"));

    // The login ends run last because they replace the stored identity and change the trusted CAs.
    renderLoginEnds(gallery, fixture);

    (void)Client::shared().modifyInsecureStorage([](InsecureStorage& storage) {
        // Afterwards the biometric record and all identities are cleared. The result is ignored.
        return storage.setBiometricEncryptedDevelopedPassword(std::nullopt) && storage.setIdentities({});
    });
}

const GallerySection section(QStringLiteral("signin"), renderSignInScreens);

} // namespace
