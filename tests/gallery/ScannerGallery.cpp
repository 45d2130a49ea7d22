// The QR-scanner library's camera screen: the fake camera showing a login QR code, the same screen
// pushed (with its Cancel button), the alert when camera access is denied, and a machine without
// a camera.

#include "Gallery.h"

#include "scanner/FakeCameraBackend.h"
#include "scanner/QrImages.h"
#include "scanner/ScriptedCameraAuthorization.h"

#include "scanner/OcelotViewController.h"
#include "uikit/NavigationController.h"

#include <QPainter>

using namespace signet;
using namespace ocelot;

namespace {

// A camera's view of a QR code on a desk: the code on a sheet, somewhat off-centre.
QImage loginPhoto() {
    QImage photo(960, 1280, QImage::Format_RGB32);
    photo.fill(QColor(0x6b, 0x5b, 0x4a));
    QPainter painter(&photo);
    painter.fillRect(QRect(150, 260, 660, 760), QColor(0xf4, 0xf1, 0xea));
    const auto symbol = ocelot::testing::byteModeSymbol(
        QByteArray("sqrl://example.com/sqrl?nut=P2Kr5hZ2Yj3Fz4WQ"), 3, QR_ECLEVEL_M, 12);
    if (symbol)
        painter.drawImage(QPoint(480 - symbol->image.width() / 2, 640 - symbol->image.height() / 2),
                          symbol->image);
    return photo;
}

std::unique_ptr<OcelotViewController>
scanner(CameraAuthorizationStatus status,
        CaptureConfiguration configuration = CaptureConfiguration::Configured) {
    auto backend = std::make_shared<ocelot::testing::FakeCameraBackend>();
    backend->camera().photo = loginPhoto();
    backend->camera().configuration = configuration;
    auto screen = std::make_unique<OcelotViewController>();
    screen->setCameraBackend(std::move(backend));
    screen->setCameraAuthorization(std::make_shared<ocelot::testing::ScriptedCameraAuthorization>(status));
    return screen;
}

void renderScannerScreens(Gallery& gallery) {
    auto root = scanner(CameraAuthorizationStatus::Authorized);
    root->setTitle(QStringLiteral("Scan"));
    gallery.window(std::make_unique<NavigationController>(std::move(root)));
    pump(300);
    gallery.save(QStringLiteral("scanner-01-root-showing-a-qr-photo"));

    auto navigation = std::make_unique<NavigationController>(std::make_unique<ViewController>());
    navigation->pushViewController(scanner(CameraAuthorizationStatus::Authorized), false);
    gallery.window(std::move(navigation));
    pump(300);
    gallery.save(QStringLiteral("scanner-02-pushed-with-cancel"));

    gallery.window(scanner(CameraAuthorizationStatus::Denied));
    pump(300);
    gallery.save(QStringLiteral("scanner-03-camera-access-denied"));

    auto pushed = std::make_unique<NavigationController>(std::make_unique<ViewController>());
    pushed->pushViewController(scanner(CameraAuthorizationStatus::Authorized, CaptureConfiguration::NoDevice),
                               false);
    gallery.window(std::move(pushed));
    pump(300);
    gallery.save(QStringLiteral("scanner-04-no-camera"));
}

const GallerySection section(QStringLiteral("scanner"), renderScannerScreens);

} // namespace
