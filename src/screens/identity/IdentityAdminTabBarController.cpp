/*
 * Assembles the identity-administration tabs around one identity. The identity's QR image is
 * rendered into a single shared image view, and its textual form into idText, and both are then
 * handed to the tabs that need them. Tabs get their own copies of idText, so identityChanged must
 * refresh each tab after rendering again. The options tab reports saved changes back through a
 * handler that checks this controller still exists.
 */
#include "screens/identity/IdentityAdminTabBarController.h"

#include "keeping/Client.h"
#include "platform/runtime/Bundle.h"
#include "screens/identity/AspectFitImageView.h"
#include "screens/identity/BackupIdentityAsPDF.h"
#include "screens/identity/BackupIdentityAsText.h"
#include "screens/identity/BackupIdentityToQRCode.h"
#include "screens/identity/IdentityAdminScenes.h"
#include "screens/identity/OptionsAndFlagsViewController.h"
#include "screens/identity/QR.h"
#include "shared/LogCategories.h"
#include "uikit/SceneRegistry.h"
#include "uikit/TabBarItem.h"
#include "uikit/ViewStyle.h"
#include "widgets/ImageAsset.h"
#include "widgets/Theme.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QScreen>

#include <algorithm>

namespace signet {

namespace {

QImage filledImage(const QColor& color, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A stock item keeps its kind and tag, but on this desktop its stock title would not say which tab
// it is (two of them are "More"), so each tab is titled and drawn after what it shows.
void setStockItem(ViewController& tab, TabBarSystemItem item, int tag, const QString& title,
                  const QString& image) {
    tab.tabBarItem().set(item, tag);
    tab.tabBarItem().setTitle(Bundle::main().localizedString(title));
    tab.tabBarItem().setImage(iconAsset(image));
}

// Each tab gets the theme background and is laid out below the bars rather than under them.
void prepare(ViewController& tab) {
    setBackgroundColor(*tab.view(), themePrimaryColor());
    tab.setEdgesForExtendedLayout(RectEdge::None);
    tab.setExtendedLayoutIncludesOpaqueBars(false);
}

} // namespace

IdentityAdminTabBarController::IdentityAdminTabBarController() = default;
IdentityAdminTabBarController::~IdentityAdminTabBarController() = default;

int IdentityAdminTabBarController::qrImageSide() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Example: a 1920 by 1080 screen gives 810, and with no primary screen the 800 by 600 fallback
    // gives 450.
    const QSize size = screen ? screen->geometry().size() : QSize(800, 600);
    return static_cast<int>(0.75 * std::min(size.width(), size.height()));
}

std::optional<QString>
IdentityAdminTabBarController::identityBytesAsText(const std::optional<S4Identity>& identity) {
    if (!identity)
        return std::nullopt;
    const std::optional<QByteArray> bytes = identity->exportBinary(false);
    if (!bytes)
        return std::nullopt;
    // Latin-1 maps every byte value to exactly one character, so no byte is lost or merged, as
    // decoding binary data as UTF-8 could do.
    return QString::fromLatin1(*bytes);
}

void IdentityAdminTabBarController::viewDidLoad() {
    ZyTabBarController::viewDidLoad();
    setTabBarTranslucent(false);
    // An identity the caller set before load is kept, and only an unset one is taken from storage.
    if (!identity)
        identity = Client::shared().insecureStorage().defaultIdentity();
    // The view must exist before renderQRImage and buildTabs, because both write to it or pass it
    // on.
    qrImageView = new AspectFitImageView;
    qrImageView->setObjectName(QStringLiteral("qrImageView"));
    renderQRImage();
    // Both renders must come before buildTabs, which copies idText into the tabs when it creates
    // them.
    renderIdText();
    buildTabs();
    setViewControllers(std::move(tabs));
}

void IdentityAdminTabBarController::renderQRImage() {
    const int side = qrImageSide();
    // The grey square goes in first, so any failure below still leaves an image of the final size.
    qrImageView->setImage(filledImage(QColor(Qt::gray), side, side));
    const std::optional<QString> text = identityBytesAsText(identity);
    const std::optional<QImage> image = text ? QR::image(*text, side, side) : std::nullopt;
    if (!image) {
        LogCategory::IDBackup().info(QStringLiteral("Unable to Get Identity Backup data"));
        return;
    }
    qrImageView->setImage(*image);
}

void IdentityAdminTabBarController::renderIdText() {
    // Cleared first, so an identity without a textual form does not keep showing the previous
    // identity's text.
    idText.reset();
    if (identity) {
        const std::optional<QString> text = identity->textualIdentity();
        if (text)
            idText = *text;
    }
    if (!idText)
        LogCategory::IDBackup().info(QStringLiteral("Unable to Get Textual Identity Backup data"));
}

void IdentityAdminTabBarController::buildTabs() {
    auto qrTab = std::make_unique<BackupIdentityToQRCode>();
    prepare(*qrTab);
    qrTab->tabBarItem().set(QStringLiteral("QR"), iconAsset(QStringLiteral("TabBarQRCode")), 0);
    qrTab->qrImageView = qrImageView;
    qrTab->layoutQRImage();

    auto textTab = std::make_unique<BackupIdentityAsText>();
    prepare(*textTab);
    setStockItem(*textTab, TabBarSystemItem::Downloads, 1, QStringLiteral("Text"),
                 QStringLiteral("TabBarText"));
    textTab->idText = idText;
    textTab->showText();
    textTab_ = textTab.get();

    auto backupTab = std::make_unique<BackupIdentityAsPDF>();
    prepare(*backupTab);
    setStockItem(*backupTab, TabBarSystemItem::More, 2, QStringLiteral("Backup Page"),
                 QStringLiteral("TabBarBackupPage"));
    backupTab->idText = idText;
    backupTab->qrImageView = qrImageView;
    backupTab_ = backupTab.get();

    // The registry may return another type. The cast below then fails, and saved changes are not
    // reported back.
    std::unique_ptr<ViewController> optionsTab = makeOptionsAndFlagsScreen();
    prepare(*optionsTab);
    setStockItem(*optionsTab, TabBarSystemItem::More, 2, QStringLiteral("Options"),
                 QStringLiteral("TabBarOptions"));
    if (auto* options = qobject_cast<OptionsAndFlagsViewController*>(optionsTab.get())) {
        const QPointer<IdentityAdminTabBarController> self(this);
        options->setSavedHandler([self](const S4Identity& changed) {
            if (self)
                self->identityChanged(changed);
        });
    }

    // Cleared so that a second call does not add a second set of tabs.
    tabs.clear();
    tabs.push_back(std::move(optionsTab));
    tabs.push_back(std::move(backupTab));
    tabs.push_back(std::move(qrTab));
    tabs.push_back(std::move(textTab));
    // Its first load finishes from the event loop, once the tabs are in place, so it finds the identity.
    backupTab_->renderBackupHTML();
}

void IdentityAdminTabBarController::identityChanged(const S4Identity& changed) {
    // The QR tab shows qrImageView itself, so renderQRImage updates it without any call on that
    // tab.
    identity = changed;
    renderQRImage();
    renderIdText();
    // textTab_ and backupTab_ become null once their tabs are destroyed, so a late change updates
    // only this controller.
    if (textTab_) {
        textTab_->idText = idText;
        textTab_->showText();
    }
    if (backupTab_) {
        backupTab_->idText = idText;
        backupTab_->renderAgain();
    }
}

} // namespace signet
