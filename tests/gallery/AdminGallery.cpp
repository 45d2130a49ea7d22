// The identity administration: its four tabs, the options screen's strength meter at each score,
// the backup page's PDF drawn as a picture, the backup on a full disk, and the biometrics prompt.

#include "Gallery.h"

#include "identity/S4Identity.h"
#include "identity/S4Type1Record.h"
#include "identity/S4Type2Record.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "screens/identity/BackupIdentityAsPDF.h"
#include "screens/identity/BiometricsManagerViewController.h"
#include "screens/identity/IdentityAdminTabBarController.h"
#include "screens/identity/OptionsAndFlagsViewController.h"
#include "support/FullDisk.h"
#include "support/JumpingClock.h"
#include "uikit/AlertController.h"

#include <QByteArray>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

using namespace signet;
using signet::testing::FullDisk;
using signet::testing::jumpingClock;

namespace {

// An identity made with one iteration of stretching, so the gallery stays quick.
std::optional<S4Identity> galleryIdentity() {
    // Both records are created before the check, and either create call failing makes the whole
    // result empty. renderAdminScreens then records one failure and draws none of the admin
    // screens.
    S4Identity identity;
    identity.uuid = S4Identity::newUuid();
    identity.type2Record =
        S4Type2Record::create(QStringLiteral("112233445566778899001122"), {}, jumpingClock());
    identity.type1Record = S4Type1Record::create(ByteView(QByteArray(32, '\x5a')), QStringLiteral("gallery"),
                                                 false, {}, jumpingClock());
    if (!identity.type1Record || !identity.type2Record)
        return std::nullopt;
    return identity;
}

// The backup files go to a home of the gallery's own while this section runs.
class PrivateHome {
public:
    // dir_ is declared before home_ and config_, so the temporary directory exists before the body
    // reads its path. The old values are read in the initializer list, before the body overwrites
    // them.
    PrivateHome()
        : home_(qgetenv("HOME"))
        , config_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", dir_.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/.config")).toLocal8Bit());
    }
    // An empty saved value is taken to mean the variable was unset, so XDG_CONFIG_HOME is removed
    // rather than set to empty; HOME is always written back. The QTemporaryDir member is destroyed
    // after this body, and on destruction it removes the private home with whatever was written
    // there.
    ~PrivateHome() {
        qputenv("HOME", home_);
        if (config_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", config_);
    }

private:
    QTemporaryDir dir_;
    QByteArray home_;
    QByteArray config_;
};

void renderTabs(Gallery& g, const S4Identity& identity) {
    // The raw pointer is kept because ownership passes to the gallery's window. It stays valid
    // only until the next g.window call replaces that window.
    auto made = std::make_unique<IdentityAdminTabBarController>();
    made->identity = identity;
    IdentityAdminTabBarController* tabs = made.get();
    g.window(std::move(made));
    pump(300);
    const char* names[] = {"admin-tab-options", "admin-tab-backup-page", "admin-tab-qr", "admin-tab-text"};
    // Indices 0 to 3 line up with names. Each shot is taken after a 200 ms pump so the tab switch
    // has settled.
    for (int i = 0; i < 4; ++i) {
        tabs->setSelectedIndex(i);
        pump(200);
        g.save(QString::fromLatin1(names[i]));
    }
    // Index 1 is the backup-page tab. If the cast fails or the page holds no PDFData, the PDF is
    // not drawn and one failure is recorded.
    auto* page = qobject_cast<BackupIdentityAsPDF*>(tabs->viewControllers().at(1));
    if (!page || !page->PDFData) {
        g.fail(QStringLiteral("the backup page made no PDF"));
        return;
    }
    const QString pdf = g.out().filePath(QStringLiteral("admin-backup-page.pdf"));
    QFile file(pdf);
    // A short write counts as a failure, just as a failed open does, so pdftoppm never reads a
    // partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(*page->PDFData) != page->PDFData->size()) {
        g.fail(QStringLiteral("cannot write the backup PDF"));
        return;
    }
    file.close();
    // pdftoppm draws the page at 72 dpi, and -singlefile makes it write admin-backup-page-pdf.png
    // with no page-number suffix. A nonzero result counts as one failure; QProcess::execute also
    // returns a negative value when the program cannot start or crashes.
    const int drawn = QProcess::execute(QStringLiteral("pdftoppm"),
                                        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                         QStringLiteral("-singlefile"), pdf,
                                         g.out().filePath(QStringLiteral("admin-backup-page-pdf"))});
    if (drawn != 0)
        g.fail(QStringLiteral("pdftoppm could not draw the backup PDF"));
    // The PDF is removed whether or not drawing worked, so only the PNG stays in the output.
    QFile::remove(pdf);
}

// Opened on a full disk: the alert naming the files not written and why, then the choice of backup
// medium with those files not on offer.
void renderBackupNotWritten(Gallery& g, const S4Identity& identity) {
    auto made = std::make_unique<IdentityAdminTabBarController>();
    made->identity = identity;
    IdentityAdminTabBarController* tabs = made.get();
    {
        // The disk is full only inside this block. The window is built while writes fail, and the
        // loop waits in 50 ms steps, up to 20 seconds, until the backup page presents something.
        // FullDisk goes out of scope before the shots below.
        const FullDisk full;
        if (!full.applied()) {
            g.fail(QStringLiteral("cannot make the disk full"));
            return;
        }
        g.window(std::move(made));
        auto* page = qobject_cast<BackupIdentityAsPDF*>(tabs->viewControllers().at(1));
        for (int waited = 0; page && !page->presentedViewController() && waited < 20000; waited += 50)
            pump(50);
    }
    // The page is looked up again because the earlier pointer was scoped to the block. If the page
    // presents anything other than an AlertController, the section fails here.
    tabs->setSelectedIndex(1);
    pump(200);
    auto* page = qobject_cast<BackupIdentityAsPDF*>(tabs->viewControllers().at(1));
    auto* alert = page ? qobject_cast<AlertController*>(page->presentedViewController()) : nullptr;
    if (!alert) {
        g.fail(QStringLiteral("a full disk showed no alert"));
        return;
    }
    g.save(QStringLiteral("admin-backup-not-written"));
    // The alert's first choice is taken; then share is pressed and the result is pumped, giving
    // the second shot's choice of medium.
    alert->choose(0);
    pump(400);
    page->shareButton();
    pump(300);
    g.save(QStringLiteral("admin-backup-share-not-written"));
}

void renderMeter(Gallery& g) {
    // The loop index picks the password and also numbers the file name, so the five shots are
    // named score-0 to score-4.
    const char* passwords[] = {"password", "abcdef12", "Tr0ub4dour&3", "horse battery", "purple monkey dish"};
    for (int score = 0; score <= 4; ++score) {
        auto made = std::make_unique<OptionsAndFlagsViewController>();
        OptionsAndFlagsViewController* options = made.get();
        g.window(std::move(made));
        // The three fields are found by object name, so this rendering depends on the screen
        // keeping those names.
        auto* current = options->view()->findChild<QLineEdit*>(QStringLiteral("oldPasswordTextField"));
        auto* next = options->view()->findChild<QLineEdit*>(QStringLiteral("newPasswordTextField"));
        auto* repeat = options->view()->findChild<QLineEdit*>(QStringLiteral("repeatNewPasswordTextField"));
        const QString password = QString::fromLatin1(passwords[score]);
        // setText never emits textEdited, so the signals are sent by hand below. repeat is filled
        // before next, so both fields already hold the password when the screen reacts to either
        // signal.
        current->setText(QStringLiteral("current"));
        repeat->setText(password);
        next->setText(password);
        // As typing would: the screen follows the fields' edits.
        Q_EMIT next->textEdited(password);
        Q_EMIT repeat->textEdited(password);
        pump(400);
        g.save(QStringLiteral("admin-options-meter-score-%1").arg(score));
    }
}

void renderBiometricsPrompt(Gallery& g) {
    // The scripted presence is built with true and set to report Face ID. It is shared with the
    // screen, which keeps its own reference.
    auto presence = std::make_shared<ScriptedUserPresence>(true);
    presence->setBiometryType(BiometryType::FaceID);
    g.window(std::make_unique<BiometricsManagerViewController>(presence));
    g.save(QStringLiteral("admin-biometrics-prompt-face"));
}

void renderAdminScreens(Gallery& g) {
    // home lives for the whole section, so any backup files written by the four renderers land in
    // the private directory. It is undone when this function returns.
    const PrivateHome home;
    const std::optional<S4Identity> identity = galleryIdentity();
    if (!identity) {
        g.fail(QStringLiteral("no identity for the administration tabs"));
        return;
    }
    renderTabs(g, *identity);
    renderBackupNotWritten(g, *identity);
    renderMeter(g);
    renderBiometricsPrompt(g);
}

// The section registers as "admin", and main runs sections in name order, so this one runs before
// the others.
const GallerySection section(QStringLiteral("admin"), renderAdminScreens);

} // namespace
