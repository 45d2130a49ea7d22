/*
 * Exercises the identity administration screen end to end. Before each test, one identity with a
 * known password is stored through the shared client, and the test opens the tab controller in a
 * real window. The backup-page tab writes a PDF, its HTML, two binary backups and a second PDF
 * into Documents once its page loads, then emits backupFilesWritten, which several tests wait on.
 * Other tests check the QR image and text tab against the stored identity, printing and sharing
 * through replaceable callbacks on the page's sharing object, writing under FullDisk, and template
 * filling. main gives the run a temporary home and config folder.
 */
#include "AdminScreensTestSupport.h"

#include "platform/runtime/Bundle.h"
#include "platform/runtime/Resolver.h"
#include "protocol/CompositionRoot.h"
#include "screens/identity/AspectFitImageView.h"
#include "screens/identity/BackupIdentityAsPDF.h"
#include "screens/identity/BackupIdentityAsText.h"
#include "screens/identity/BackupIdentityToQRCode.h"
#include "screens/identity/FileHelper.h"
#include "screens/identity/IdentityAdminTabBarController.h"
#include "screens/identity/OptionsAndFlagsViewController.h"
#include "screens/identity/PDFBackupComposer.h"
#include "support/FullDisk.h"
#include "support/Legibility.h"
#include "support/QRDecoding.h"
#include "support/ToastTexts.h"
#include "uikit/AlertController.h"
#include "uikit/Button.h"
#include "uikit/TabBarItem.h"
#include "uikit/Window.h"
#include "widgets/ZyTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPrinter>
#include <QProcess>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cerrno>

using namespace signet;
using namespace signet::testing;

namespace {

// Every identity stored by init opens with this. changedIdentityIsBackedUpAgain changes the
// password away from it.
const QString password = QStringLiteral("current password");

// Every file the backup page writes, in the order the failure message lists them.
const QStringList backupFiles = {BackupIdentityAsPDF::pdfFileName, BackupIdentityAsPDF::htmlFileName,
                                 BackupIdentityAsPDF::passwordBinaryFileName,
                                 BackupIdentityAsPDF::rescueCodeBinaryFileName,
                                 BackupIdentityAsPDF::secondPdfFileName};

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page count pdfinfo reads from the file; 0 when it cannot read it.
int pdfPages(const QString& path) {
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    // A missing pdfinfo, a failure or a wait past 30 seconds gives 0, which fails the one-page
    // checks.
    if (!pdfinfo.waitForFinished(30000) || pdfinfo.exitCode() != 0)
        return 0;
    for (const QString& line : QString::fromUtf8(pdfinfo.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return 0;
}

// Removing a missing file just returns false, so this works whether or not any file was written.
void removeBackupFiles() {
    for (const QString& name : backupFiles)
        QFile::remove(FileHelper::documentsPath(name));
}

// The administration screen in a window, its backup files written.
struct AdminScreen {
    Window window;
    IdentityAdminTabBarController* controller = nullptr;

    // Builds the controller with the given identity, hands it to the window, and touches view() so
    // the tabs exist before a test inspects them.
    explicit AdminScreen(std::optional<S4Identity> identity = std::nullopt, QSize size = QSize(800, 600)) {
        auto made = std::make_unique<IdentityAdminTabBarController>();
        made->identity = std::move(identity);
        controller = made.get();
        window.resize(size);
        window.setRootViewController(std::move(made));
        window.makeKeyAndVisible();
        (void)controller->view();
    }
    // Returns the first tab that casts to T, or null when no tab does.
    template <typename T> T* tab() {
        for (ViewController* candidate : controller->viewControllers()) {
            if (auto* found = qobject_cast<T*>(candidate))
                return found;
        }
        return nullptr;
    }
};

// Which choices of the page's backup medium can be taken: PDF, print, password file, rescue-code file.
QList<bool> shareChoices(BackupIdentityAsPDF& page) {
    // The share button presents an alert. Its first four buttons are the choices, and the fifth,
    // index 4, is chosen to close it.
    page.shareButton();
    auto* alert = qobject_cast<AlertController*>(page.presentedViewController());
    // No alert gives an empty list, which fails any comparison with four values.
    if (!alert)
        return {};
    QList<bool> enabled;
    for (std::size_t i = 0; i < 4; ++i)
        enabled << alert->buttonAt(i)->isEnabled();
    alert->choose(4);
    (void)QTest::qWaitFor([&] { return !page.presentedViewController(); });
    return enabled;
}

// Missing files read as empty arrays, so the map also records which files are absent.
QMap<QString, QByteArray> backupContents() {
    QMap<QString, QByteArray> contents;
    for (const QString& name : backupFiles)
        contents[name] = readFile(FileHelper::documentsPath(name));
    return contents;
}

} // namespace

class IdentityAdminTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Services are registered once for the whole run, before any screen asks the resolver for
    // them.
    void initTestCase() { registerServices(Resolver::mainContainer()); }
    void init();
    void tabsInOrder();
    void everyOptionsControlIsReachableInASmallWindow();
    void qrTabShowsThePasswordForm();
    void qrCodeIsWholeInASmallWindow();
    void textTabCopiesTheText();
    void textTabKeepsEachLineWhole();
    void noIdentity();
    void backupFilesWrittenOnOpen();
    void secondFinishWritesNothing();
    void changedIdentityIsBackedUpAgain();
    void printing();
    void missingFilesCannotBeShared();
    void fullDiskKeepsOldBackupsAndSaysSo();
    void fullDiskCopyIsNotSaved();
    void composerWithoutTemplate();
    void versionString();
};

void IdentityAdminTest::init() {
    // Each test starts with no backup files and one freshly made identity, so file checks see only
    // what that test wrote.
    removeBackupFiles();
    QVERIFY(storeIdentities({identityWithPassword(password)}));
}

void IdentityAdminTest::tabsInOrder() {
    AdminScreen screen;
    const std::vector<ViewController*> tabs = screen.controller->viewControllers();
    QCOMPARE(tabs.size(), std::size_t(4));
    QVERIFY(qobject_cast<OptionsAndFlagsViewController*>(tabs[0]));
    QVERIFY(qobject_cast<BackupIdentityAsPDF*>(tabs[1]));
    QVERIFY(qobject_cast<BackupIdentityToQRCode*>(tabs[2]));
    QVERIFY(qobject_cast<BackupIdentityAsText*>(tabs[3]));
    QCOMPARE(tabs[0]->tabBarItem().systemItem(), std::optional(TabBarSystemItem::More));
    QCOMPARE(tabs[1]->tabBarItem().tag(), 2);
    QCOMPARE(tabs[2]->tabBarItem().title(), QStringLiteral("QR"));
    QVERIFY(!tabs[2]->tabBarItem().image().isNull());
    QCOMPARE(tabs[3]->tabBarItem().systemItem(), std::optional(TabBarSystemItem::Downloads));
    // The options tab is selected first.
    QCOMPARE(screen.controller->selectedViewController(), tabs[0]);
    // What the bar shows names each tab, not the stock items' shared "More".
    const QTabBar& bar = screen.controller->tabBar();
    const QStringList shown{QStringLiteral("Options"), QStringLiteral("Backup Page"), QStringLiteral("QR"),
                            QStringLiteral("Text")};
    QCOMPARE(bar.count(), 4);
    for (int i = 0; i < bar.count(); ++i) {
        QCOMPARE(bar.tabText(i), shown[i]);
        QVERIFY2(!bar.tabIcon(i).isNull(), qPrintable(shown[i]));
    }
}

// Each control of the options form can be scrolled into full view, clear of the tab bar.
void IdentityAdminTest::everyOptionsControlIsReachableInASmallWindow() {
    // A window 480 pixels wide, narrower than the default 800.
    AdminScreen screen(std::nullopt, QSize(480, 720));
    QWidget* options = screen.tab<OptionsAndFlagsViewController>()->view();
    QTRY_VERIFY(options->isVisible());
    auto* scroll = options->findChild<QScrollArea*>();
    QVERIFY(scroll);
    const QWidget& bar = screen.controller->tabBar();
    const QRect barRect(bar.mapToGlobal(QPoint(0, 0)), bar.size());
    const QRect viewport(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
    // The scroll viewport serves as the visible area. If it met the tab bar, a control scrolled
    // into it could still be covered.
    QVERIFY(!viewport.intersects(barRect));
    const QRect window(screen.window.mapToGlobal(QPoint(0, 0)), screen.window.size());
    QVERIFY(window.contains(viewport));
    // Save and Cancel show at once, without scrolling.
    for (const char* name : {"saveButton", "cancelButton"}) {
        const QWidget* button = options->findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(viewport.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())), name);
    }
    const QList<QWidget*> controls = options->findChildren<QWidget*>();
    int checked = 0;
    for (QWidget* control : controls) {
        // Only visible, focusable, named widgets count as controls, so labels and containers are
        // skipped.
        if (!control->isVisible() || control->focusPolicy() == Qt::NoFocus || control->objectName().isEmpty())
            continue;
        // Zero margins ask only that the control come fully into view. processEvents lets the
        // scroll take effect before the control is measured.
        scroll->ensureWidgetVisible(control, 0, 0);
        QCoreApplication::processEvents();
        const QRect rect(control->mapToGlobal(QPoint(0, 0)), control->size());
        QVERIFY2(viewport.contains(rect), qPrintable(control->objectName()));
        ++checked;
    }
    // At least twelve controls must have been checked, so a form whose controls were all skipped
    // cannot pass.
    QVERIFY(checked >= 12);
}

void IdentityAdminTest::qrCodeIsWholeInASmallWindow() {
    AdminScreen screen(std::nullopt, QSize(480, 720));
    // Index 2 is the QR tab.
    screen.controller->setSelectedIndex(2);
    QWidget* tab = screen.tab<BackupIdentityToQRCode>()->view();
    QTRY_VERIFY(tab->isVisible());
    // The image view is read from the controller. qrTabShowsThePasswordForm shows it is the same
    // one the QR tab holds.
    const QWidget* image = screen.controller->qrImageView;
    QVERIFY(image->isVisible());
    const QRect shown = frameIn(*image, *tab);
    QVERIFY2(tab->rect().contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(shown.x())
                                                         .arg(shown.y())
                                                         .arg(shown.width())
                                                         .arg(shown.height())));
    // Still a code a camera can read from the screen.
    QVERIFY(std::min(shown.width(), shown.height()) >= 300);
}

void IdentityAdminTest::qrTabShowsThePasswordForm() {
    AdminScreen screen;
    const S4Identity stored = storedIdentities().front();
    const QImage image = screen.controller->qrImageView->image();
    // The image must be exactly the controller's square side.
    const int side = IdentityAdminTabBarController::qrImageSide();
    QCOMPARE(image.size(), QSize(side, side));
    // decoded reads the QR image back into bytes, which must equal exportBinary(false), the form
    // that keeps the password block.
    const std::optional<QByteArray> payload = decoded(image);
    QVERIFY(payload);
    QCOMPARE(*payload, *stored.exportBinary(false));
    QVERIFY(payload->startsWith("sqrldata"));
    QCOMPARE(screen.tab<BackupIdentityToQRCode>()->qrImageView, screen.controller->qrImageView);
}

void IdentityAdminTest::textTabCopiesTheText() {
    AdminScreen screen;
    const std::optional<QString> textual = storedIdentities().front().textualIdentity();
    QVERIFY(textual);
    const QString text = *textual;
    BackupIdentityAsText* tab = screen.tab<BackupIdentityAsText>();
    QCOMPARE(tab->idTextView->text(), text);
    // The clipboard is filled with other text first, so the comparison proves the button wrote to
    // it.
    QApplication::clipboard()->setText(QStringLiteral("something else"));
    QTest::mouseClick(tab->button, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), text);
}

// Each line of the textual identity ends in its check character, so a wrapped line would mislead.
void IdentityAdminTest::textTabKeepsEachLineWhole() {
    AdminScreen screen(std::nullopt, QSize(480, 720));
    // Index 3 is the text tab.
    screen.controller->setSelectedIndex(3);
    BackupIdentityAsText* tab = screen.tab<BackupIdentityAsText>();
    QTRY_VERIFY(tab->idTextView && tab->idTextView->isVisible());
    QCoreApplication::processEvents();
    const QTextDocument* document = tab->idTextView->document();
    QVERIFY(document->blockCount() > 1);
    // Laid out as shown; lines are counted once the layout has run.
    QVERIFY(document->size().width() <= tab->idTextView->viewport()->width());
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    // One laid-out line per block means no identity line was wrapped.
    QCOMPARE(lines, document->blockCount());
    const QRect shown = frameIn(*tab->idTextView, *tab->view());
    QVERIFY(tab->view()->rect().contains(shown));
    // The whole text also fits the view's height, so no line is hidden below.
    QVERIFY(qRound(document->size().height()) <= tab->idTextView->height());
}

void IdentityAdminTest::noIdentity() {
    // An empty identity list leaves nothing to encode, and both info lines must be logged.
    QVERIFY(storeIdentities({}));
    QTest::ignoreMessage(QtInfoMsg, "Unable to Get Identity Backup data");
    QTest::ignoreMessage(QtInfoMsg, "Unable to Get Textual Identity Backup data");
    AdminScreen screen;
    const QImage image = screen.controller->qrImageView->image().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(IdentityAdminTabBarController::qrImageSide(),
                                 IdentityAdminTabBarController::qrImageSide()));
    // Gray at the top-left corner and at the middle of the right edge shows a gray placeholder
    // instead of a code.
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::gray));
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() / 2), QColor(Qt::gray));
    QCOMPARE(screen.tab<BackupIdentityAsText>()->idTextView->text(), QString());
    // Without a textual identity there is no page, so no PDF and no file.
    BackupIdentityAsPDF* page = screen.tab<BackupIdentityAsPDF>();
    // Events run first, so any queued page work would already have happened.
    QCoreApplication::processEvents();
    QVERIFY(!page->backupHTML);
    QVERIFY(!page->PDFData);
    for (const QString& name : backupFiles)
        QVERIFY2(!QFileInfo::exists(FileHelper::documentsPath(name)), qPrintable(name));
}

void IdentityAdminTest::backupFilesWrittenOnOpen() {
    const S4Identity stored = storedIdentities().front();
    AdminScreen screen;
    BackupIdentityAsPDF* page = screen.tab<BackupIdentityAsPDF>();
    QSignalSpy written(page, &BackupIdentityAsPDF::backupFilesWritten);
    // Writing can take a while, so up to 20 seconds are allowed for the signal.
    QVERIFY(written.wait(20000));
    for (const QString& name : backupFiles) {
        const QFileInfo file(FileHelper::documentsPath(name));
        QVERIFY2(file.exists(), qPrintable(name));
        QCOMPARE(file.permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }
    const QByteArray withPassword =
        readFile(FileHelper::documentsPath(BackupIdentityAsPDF::passwordBinaryFileName));
    // The password file reloads to the same export, so it is the stored identity with its password
    // block.
    QCOMPARE(S4Identity(withPassword).exportBinary(false), stored.exportBinary(false));
    const QByteArray withRescueCode =
        readFile(FileHelper::documentsPath(BackupIdentityAsPDF::rescueCodeBinaryFileName));
    QVERIFY(withRescueCode.startsWith("sqrldata"));
    QCOMPARE(withRescueCode, *stored.exportBinary(true));
    // The rescue-code file carries no password block.
    QVERIFY(!S4Identity(withRescueCode).type1Record);

    const QString html =
        QString::fromUtf8(readFile(FileHelper::documentsPath(BackupIdentityAsPDF::htmlFileName)));
    QCOMPARE(html, *page->backupHTML);
    // Every template placeholder must have been filled.
    for (const char* placeholder :
         {"#IDENTITY_NAME#", "#TOP_PARA_TEXT#", "#QR_IMAGE_DATA#", "#MIDDLE_PARA_TEXT#",
          "#BASE56_IDENTITY_TEXT#", "#BOTTOM_PARA_TEXT#", "#VERSION_TEXT#", "#FOOTER_LOGO#"})
        QVERIFY2(!html.contains(QLatin1String(placeholder)), placeholder);
    // The identity name is filled with this fixed text.
    QVERIFY(html.contains(QStringLiteral("Placeholder Identity Name")));
    QVERIFY(html.contains(*stored.textualIdentity()));
    QVERIFY(html.contains(Bundle::main().localizedString(QStringLiteral("Print Instructions Para"))));
    QVERIFY(html.contains(*BackupIdentityAsPDF::versionString()));
    // The credit names this client and ends with the version: the page points to no outside site.
    QVERIFY(html.contains(page->versionText()));
    QVERIFY(page->versionText().startsWith(QStringLiteral("Backup page made by Signet")));
    QVERIFY(
        page->versionText().endsWith(QStringLiteral(". Version: ") + *BackupIdentityAsPDF::versionString()));
    // The whole template fits one A4 page.
    QCOMPARE(pdfPages(FileHelper::documentsPath(BackupIdentityAsPDF::pdfFileName)), 1);
    QCOMPARE(pdfPages(FileHelper::documentsPath(BackupIdentityAsPDF::secondPdfFileName)), 1);
}

void IdentityAdminTest::secondFinishWritesNothing() {
    AdminScreen screen;
    BackupIdentityAsPDF* page = screen.tab<BackupIdentityAsPDF>();
    QSignalSpy written(page, &BackupIdentityAsPDF::backupFilesWritten);
    QVERIFY(written.wait(20000));
    removeBackupFiles();
    // Calling the load-finished handler again must write nothing, even though the files were
    // removed.
    page->webViewDidFinishNavigation();
    QCoreApplication::processEvents();
    QCOMPARE(written.size(), 1);
    for (const QString& name : backupFiles)
        QVERIFY2(!QFileInfo::exists(FileHelper::documentsPath(name)), qPrintable(name));
}

void IdentityAdminTest::changedIdentityIsBackedUpAgain() {
    AdminScreen screen;
    BackupIdentityAsPDF* page = screen.tab<BackupIdentityAsPDF>();
    QSignalSpy written(page, &BackupIdentityAsPDF::backupFilesWritten);
    QVERIFY(written.wait(20000));
    // Changing the password gives a new identity. Handing it to the controller must redo the
    // files, the QR image and the text.
    const S4Identity changed =
        Admin::changePassword(storedIdentities().front(), password, QStringLiteral("purple monkey dish"),
                              std::nullopt, jumpingClock());
    screen.controller->identityChanged(changed);
    QVERIFY(written.wait(20000));
    const QByteArray file = readFile(FileHelper::documentsPath(BackupIdentityAsPDF::passwordBinaryFileName));
    QCOMPARE(file, *changed.exportBinary(false));
    QVERIFY(opens(S4Identity(file), QStringLiteral("purple monkey dish")));
    QCOMPARE(decoded(screen.controller->qrImageView->image()), changed.exportBinary(false));
    QCOMPARE(screen.tab<BackupIdentityAsText>()->idTextView->text(), *changed.textualIdentity());
}

void IdentityAdminTest::printing() {
    // Before the page has loaded there is nothing to print.
    BackupIdentityAsPDF unloaded;
    int asked = 0;
    // confirmPrint stands in for the print dialog. It counts calls and refuses.
    unloaded.sharing().confirmPrint = [&](QPrinter&, QWidget*) {
        return ++asked, false;
    };
    unloaded.printPDF();
    QCOMPARE(asked, 0);

    AdminScreen screen;
    BackupIdentityAsPDF* page = screen.tab<BackupIdentityAsPDF>();
    // Polls until the PDF data exists, since printing works from it.
    QTRY_VERIFY(page->PDFData);
    QTemporaryDir out;
    const QString printed = out.filePath(QStringLiteral("printed.pdf"));
    QString jobName;
    // This time the dialog is confirmed and aimed at a PDF file, so pdfinfo can count the printed
    // pages.
    page->sharing().confirmPrint = [&](QPrinter& printer, QWidget*) {
        ++asked;
        jobName = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    page->printPDF();
    QCOMPARE(asked, 1);
    // The print job is named after the PDF file name.
    QCOMPARE(jobName, QStringLiteral("SQRL_identity.pdf"));
    QCOMPARE(pdfPages(printed), 1);
}

void IdentityAdminTest::missingFilesCannotBeShared() {
    AdminScreen screen;
    BackupIdentityAsPDF* page = screen.tab<BackupIdentityAsPDF>();
    QSignalSpy written(page, &BackupIdentityAsPDF::backupFilesWritten);
    QVERIFY(written.wait(20000));
    // With the rescue-code file removed, only the fourth share choice must be disabled.
    QFile::remove(FileHelper::documentsPath(BackupIdentityAsPDF::rescueCodeBinaryFileName));
    screen.controller->setSelectedViewController(page);
    page->shareButton();
    auto* alert = qobject_cast<AlertController*>(page->presentedViewController());
    QVERIFY(alert);
    // Five actions: four choices and one that closes the alert.
    QCOMPARE(alert->actions().size(), std::size_t(5));
    QVERIFY(alert->buttonAt(0)->isEnabled());
    QVERIFY(alert->buttonAt(1)->isEnabled());
    QVERIFY(alert->buttonAt(2)->isEnabled());
    QVERIFY(!alert->buttonAt(3)->isEnabled());

    // Sharing the PDF offers to save a copy, which is the same file.
    QTemporaryDir out;
    const QString copy = out.filePath(QStringLiteral("copy.pdf"));
    // chooseSaveLocation stands in for the save dialog and returns a fixed path.
    page->sharing().chooseSaveLocation = [&](QWidget*, const QString&) {
        return copy;
    };
    alert->choose(0);
    // The PDF choice presents a second alert over the page, told apart from the first by identity.
    QTRY_VERIFY(qobject_cast<AlertController*>(page->presentedViewController()) &&
                page->presentedViewController() != alert);
    auto* menu = qobject_cast<AlertController*>(page->presentedViewController());
    // Choice 1 of that menu saves the copy to the chosen path.
    menu->choose(1);
    QTRY_VERIFY(QFileInfo::exists(copy));
    QCOMPARE(readFile(copy), readFile(FileHelper::documentsPath(BackupIdentityAsPDF::pdfFileName)));
}

// On a full disk no backup file is written: an older one stays as it was, the screen says which
// files failed and why, and what was not written this time is not offered.
void IdentityAdminTest::fullDiskKeepsOldBackupsAndSaysSo() {
    const QString reason = qt_error_string(EFBIG);
    const auto checkFailureShown = [&](BackupIdentityAsPDF& page) {
        auto* alert = qobject_cast<AlertController*>(page.presentedViewController());
        QVERIFY(alert);
        QCOMPARE(alert->alertTitle(), QStringLiteral("The backup could not be written"));
        // The message is the reason, a colon and a newline, then every backup file name, one per
        // line.
        QCOMPARE(alert->message(), reason + QStringLiteral(":\n") + backupFiles.join(QLatin1Char('\n')));
        alert->choose(0);
        QTRY_VERIFY(!page.presentedViewController());
        // Only printing, the second choice, stays enabled, since no file was written this time.
        QCOMPARE(shareChoices(page), (QList<bool>{false, true, false, false}));
    };

    // The screen is made inside the full-disk scope, so its first write fails. It is held in an
    // optional so it stays alive past that scope.
    std::optional<AdminScreen> screen;
    BackupIdentityAsPDF* page = nullptr;
    {
        const FullDisk full;
        QVERIFY(full.applied());
        screen.emplace();
        page = screen->tab<BackupIdentityAsPDF>();
        QSignalSpy written(page, &BackupIdentityAsPDF::backupFilesWritten);
        QVERIFY(written.wait(20000));
    }
    for (const QString& name : backupFiles)
        QVERIFY2(!QFileInfo::exists(FileHelper::documentsPath(name)), qPrintable(name));
    checkFailureShown(*page);
    // The later steps need the failure alert closed, and a QVERIFY inside the lambda only leaves
    // the lambda. A failure there therefore ends the test here.
    if (QTest::currentTestFailed())
        return;

    QSignalSpy written(page, &BackupIdentityAsPDF::backupFilesWritten);
    // With room again, a new render writes every file and presents no alert.
    page->renderAgain();
    QVERIFY(written.wait(20000));
    QVERIFY(!page->presentedViewController());
    QCOMPARE(shareChoices(*page), (QList<bool>{true, true, true, true}));
    // These contents are kept to compare against after the next failed write.
    const QMap<QString, QByteArray> good = backupContents();
    for (const QString& name : backupFiles)
        QVERIFY2(!good[name].isEmpty(), qPrintable(name));

    {
        const FullDisk full;
        QVERIFY(full.applied());
        page->renderAgain();
        QVERIFY(written.wait(20000));
    }
    // A failed write over good files leaves each one byte for byte as it was.
    QCOMPARE(backupContents(), good);
    checkFailureShown(*page);
}

// A copy that cannot be saved in full is not left behind, and the screen says so.
void IdentityAdminTest::fullDiskCopyIsNotSaved() {
    AdminScreen screen;
    BackupIdentityAsPDF* page = screen.tab<BackupIdentityAsPDF>();
    QSignalSpy written(page, &BackupIdentityAsPDF::backupFilesWritten);
    QVERIFY(written.wait(20000));
    QTemporaryDir out;
    const QString copy = out.filePath(QStringLiteral("copy.sqrlc"));
    page->sharing().chooseSaveLocation = [&](QWidget*, const QString&) {
        return copy;
    };
    page->shareButton();
    auto* alert = qobject_cast<AlertController*>(page->presentedViewController());
    QVERIFY(alert);
    // Choice 2 is the password file.
    alert->choose(2);
    QTRY_VERIFY(page->presentedViewController() && page->presentedViewController() != alert);
    auto* menu = qobject_cast<AlertController*>(page->presentedViewController());
    QVERIFY(menu);
    {
        const FullDisk full;
        QVERIFY(full.applied());
        // The copy is saved while writes are limited, so it fails partway.
        menu->choose(1);
        // A toast reports the failure, and the wait ends once it appears.
        QTRY_VERIFY(!toastTexts(*page).isEmpty());
    }
    QVERIFY(!QFileInfo::exists(copy));
    QCOMPARE(toastTexts(*page),
             QStringList{QStringLiteral("The copy could not be saved: ") + qt_error_string(EFBIG)});
}

void IdentityAdminTest::composerWithoutTemplate() {
    // With no template path, composing yields nothing.
    const PDFBackupComposer missing(std::optional<QString>{});
    QCOMPARE(missing.composeHTML("n", "t", "q", "a", "b", "c", "v", "f"), std::nullopt);
    // The default composer finds a template path of its own.
    QVERIFY(PDFBackupComposer().pathToHTMLTemplate);
    // Every occurrence is replaced, and a replacement holding a later placeholder is replaced too.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.html"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#IDENTITY_NAME#|#IDENTITY_NAME#|#VERSION_TEXT#");
    file.close();
    // The name's replacement holds #VERSION_TEXT#, which is filled afterwards, so all three parts
    // become v1.
    QCOMPARE(PDFBackupComposer(path).composeHTML("#VERSION_TEXT#", "", "", "", "", "", "v1", ""),
             QStringLiteral("v1|v1|v1"));
}

void IdentityAdminTest::versionString() {
    Bundle& bundle = Bundle::main();
    // The original values are kept and put back at the end, so later tests see the real bundle.
    const std::any shortVersion = bundle.infoValue(QStringLiteral("CFBundleShortVersionString"));
    const std::any build = bundle.infoValue(QStringLiteral("CFBundleVersion"));
    bundle.setInfoValue(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.2.3"));
    bundle.setInfoValue(QStringLiteral("CFBundleVersion"), QStringLiteral("45"));
    // Dots become dashes and the build number follows after a space: 1.2.3 and 45 give 1-2-3 45.
    QCOMPARE(BackupIdentityAsPDF::versionString(), QStringLiteral("1-2-3 45"));
    bundle.setInfoValue(QStringLiteral("CFBundleVersion"), std::any());
    // Without a build number there is no version string.
    QCOMPARE(BackupIdentityAsPDF::versionString(), std::nullopt);
    bundle.setInfoValue(QStringLiteral("CFBundleShortVersionString"), shortVersion);
    bundle.setInfoValue(QStringLiteral("CFBundleVersion"), build);
}

int main(int argc, char** argv) {
    // The backup files go to the Documents folder of a home of the test's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    // The config folder sits inside the temporary home, so stored settings go with it too.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QApplication app(argc, argv);
    IdentityAdminTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "IdentityAdminTest.moc"
