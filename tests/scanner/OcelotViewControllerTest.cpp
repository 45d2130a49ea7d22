/*
 * Drives OcelotViewController in a real window, with a FakeCameraBackend and a
 * ScriptedCameraAuthorization. StdoutCapture catches the printed output and RecordingDelegate
 * records the delegate calls. The usual path is: showScreen wires backend and authorization before
 * the window shows, the test waits for the fake's startCalls, taps the preview and waits for the
 * delegate. init gives each test row a fresh backend and an Authorized authorization, and cleanup
 * destroys the window and with it the screen. Around this the tests cover the authorization
 * states, failed configuration, cancel navigation, label contrast and delegate lifetime.
 */
#include "FakeCameraBackend.h"
#include "QrImages.h"
#include "ScriptedCameraAuthorization.h"
#include "support/Legibility.h"
#include "support/StdoutCapture.h"

#include "scanner/OcelotResultsDelegate.h"
#include "scanner/OcelotViewController.h"
#include "uikit/AlertController.h"
#include "uikit/NavigationController.h"
#include "uikit/ViewStyle.h"
#include "uikit/Window.h"

#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QApplication>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QPointer>
#include <QTest>
#include <QThread>

using namespace ocelot;
using namespace ocelot::testing;
using signet::testing::StdoutCapture;

namespace {

// Records each didFindCodes call: how many there were, whether codes were absent, whether it ran
// on the application's main thread, and the codes themselves, with absent codes stored as an empty
// list.
class RecordingDelegate : public OcelotResultsDelegate {
public:
    // The count is shared so it can still be read after the delegate itself is destroyed, as
    // releasedDelegateHearsNothing does.
    explicit RecordingDelegate(std::shared_ptr<int> calls = std::make_shared<int>(0))
        : callCount(std::move(calls)) {}
    void didFindCodes(const std::optional<std::vector<QRCodeWithBinaryDetail>>& codes) override {
        ++*callCount;
        absent += !codes;
        onMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        calls.push_back(codes.value_or(std::vector<QRCodeWithBinaryDetail>{}));
    }

    std::shared_ptr<int> callCount;
    int absent = 0;
    std::vector<bool> onMainThread;
    std::vector<std::vector<QRCodeWithBinaryDetail>> calls;
};

// Draws a Code 128 barcode with ZXing, asked for at 400 by 120 with a margin of 10. It goes into a
// white image 80 pixels larger each way, with each set module as a black pixel offset 40 pixels
// in, which leaves a 40 pixel white border.
QImage code128Photo(const char* text) {
    const auto matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128)
                            .setMargin(10)
                            .encode(std::string(text), 400, 120);
    QImage photo(matrix.width() + 80, matrix.height() + 80, QImage::Format_RGB32);
    photo.fill(Qt::white);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            if (matrix.get(x, y))
                photo.setPixel(x + 40, y + 40, qRgb(0, 0, 0));
    return photo;
}

} // namespace

class OcelotViewControllerTest : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<FakeCameraBackend> backend;
    std::shared_ptr<ScriptedCameraAuthorization> authorization;
    std::unique_ptr<signet::Window> window;
    // Not owned: the screen belongs to the window's controller chain, so it dangles from the
    // moment window is reset until cleanup clears it.
    OcelotViewController* screen = nullptr;

    void show(std::unique_ptr<signet::ViewController> root) {
        window = std::make_unique<signet::Window>();
        window->resize(400, 640);
        window->setRootViewController(std::move(root));
        window->show();
    }
    // Backend and authorization are set before the screen is shown, because the tests expect the
    // session to start as soon as it appears.
    std::unique_ptr<OcelotViewController> makeScreen() {
        auto made = std::make_unique<OcelotViewController>();
        made->setCameraBackend(backend);
        made->setCameraAuthorization(authorization);
        screen = made.get();
        return made;
    }
    void showScreen() { show(makeScreen()); }
    // The preview is found by its object name, so renaming that widget breaks every tap.
    QWidget* preview() const { return screen->view()->findChild<QWidget*>(QStringLiteral("previewView")); }
    void tap() { QTest::mouseClick(preview(), Qt::LeftButton, {}, preview()->rect().center()); }
    // Hiding and showing makes the screen disappear and appear again; the tests expect one stop
    // and one start on the same session.
    void reappear() {
        window->hide();
        window->show();
    }

private Q_SLOTS:
    void init() {
        backend = std::make_shared<FakeCameraBackend>();
        // A fresh camera per row keeps the counters from adding up across tests.
        authorization = std::make_shared<ScriptedCameraAuthorization>(CameraAuthorizationStatus::Authorized);
    }
    void cleanup() {
        window.reset();
        screen = nullptr;
    }

    void tapDeliversTheCodeOnTheMainThread() {
        const auto symbol =
            byteModeSymbol(QByteArray("sqrl://example.com/cli.sqrl?nut=oOB4QOFJux5Z"), 4, QR_ECLEVEL_M);
        QVERIFY(symbol);
        backend->camera().photo = photoOf({symbol->image});
        RecordingDelegate delegate;
        showScreen();
        screen->setDelegate(&delegate);
        QCOMPARE(screen->delegate(), &delegate);
        // Waiting for the start makes sure the session is running before the tap.
        QTRY_COMPARE(backend->camera().startCalls.load(), 1);

        tap();
        QTRY_COMPARE(*delegate.callCount, 1);
        // The fake delivers the photo from a thread of its own, so this checks that the screen
        // hands the result over to the main thread.
        QCOMPARE(delegate.onMainThread, std::vector<bool>{true});
        QCOMPARE(delegate.absent, 0);
        QCOMPARE(delegate.calls[0].size(), std::size_t(1));
        QCOMPARE(delegate.calls[0][0].data(), QByteArray("sqrl://example.com/cli.sqrl?nut=oOB4QOFJux5Z"));
        QCOMPARE(delegate.calls[0][0].string(),
                 QStringLiteral("sqrl://example.com/cli.sqrl?nut=oOB4QOFJux5Z"));
        // Flash automatic where the camera has it.
        QCOMPARE(backend->camera().lastSettings.flashMode, FlashMode::Auto);
    }

    // Each photo must give exactly one delegate call; when nothing is found the call still comes,
    // and the recorded list is empty. Only QR codes are reported, so the Code 128 photo also gives
    // an empty list.
    void photosGiveOneCallEach_data() {
        QTest::addColumn<QImage>("photo");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("two QR codes, in order")
            << photoOf({textSymbol("first code"), textSymbol("second code")})
            << QStringList{"first code", "second code"};
        QImage blank(800, 600, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QTest::newRow("no barcode") << blank << QStringList{};
        QTest::newRow("a 1D barcode only") << code128Photo("0123456789") << QStringList{};
    }
    void photosGiveOneCallEach() {
        QFETCH(QImage, photo);
        QFETCH(QStringList, texts);
        backend->camera().photo = photo;
        RecordingDelegate delegate;
        StdoutCapture printed;
        showScreen();
        screen->setDelegate(&delegate);
        QTRY_COMPARE(backend->camera().startCalls.load(), 1);
        tap();
        QTRY_COMPARE(*delegate.callCount, 1);
        QStringList found;
        for (const auto& code : delegate.calls[0])
            found << code.string().value_or(QString());
        QCOMPARE(found, texts);
        QVERIFY(printed.contains("Barcode observation"));
        // The zero-results line is checked only for the blank photo.
        if (texts.isEmpty() && QTest::currentDataTag() == QByteArray("no barcode"))
            QVERIFY(printed.contains("Number of results found: 0"));
    }

    void payloadIsPrintedOnlyAsPrivateData() {
        backend->camera().photo = photoOf({textSymbol("secret text")});
        RecordingDelegate delegate;
        StdoutCapture printed;
        // With SIGNET_LOG_PRIVATE unset the payload must be redacted; "secret text" is 11
        // characters, hence the count in the expected line.
        qunsetenv("SIGNET_LOG_PRIVATE");
        showScreen();
        screen->setDelegate(&delegate);
        QTRY_COMPARE(backend->camera().startCalls.load(), 1);
        tap();
        QTRY_COMPARE(*delegate.callCount, 1);
        QVERIFY(!printed.text().contains("secret text"));
        QVERIFY(printed.contains("Payload: <private> (11 characters)"));
        QVERIFY(printed.contains("Symbology: QRCode"));
    }

    // Placement 0 makes the screen the root of a navigation stack, 1 pushes it over a plain root,
    // and 2 shows it with no navigation.
    void cancelButtonUnlessRootOfItsStack_data() {
        QTest::addColumn<int>("placement");
        QTest::addColumn<bool>("hasCancel");
        QTest::newRow("root of a navigation stack") << 0 << false;
        QTest::newRow("pushed onto a navigation stack") << 1 << true;
        QTest::newRow("without navigation") << 2 << true;
    }
    void cancelButtonUnlessRootOfItsStack() {
        QFETCH(int, placement);
        QFETCH(bool, hasCancel);
        if (placement == 0) {
            show(std::make_unique<signet::NavigationController>(makeScreen()));
        } else if (placement == 1) {
            auto navigation =
                std::make_unique<signet::NavigationController>(std::make_unique<signet::ViewController>());
            navigation->pushViewController(makeScreen(), false);
            show(std::move(navigation));
        } else {
            showScreen();
        }
        QVERIFY(screen->isViewLoaded());
        QCOMPARE(screen->cancelButton() != nullptr, hasCancel);
        // The stack view holds one more arranged subview when the cancel button is there: 3
        // against 2.
        QCOMPARE(screen->stackView()->arrangedSubviews().size(), qsizetype(hasCancel ? 3 : 2));
        QCOMPARE(screen->instuctionsLabel()->text(), QStringLiteral("Tap on a QR Code to Scan it"));
        if (hasCancel)
            QCOMPARE(screen->cancelButton()->title(signet::ControlState::Normal), QStringLiteral("Cancel"));
    }

    // Cancel leaves the way the screen came.
    void cancelLeavesTheWayTheScreenCame_data() {
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<bool>("inPresentedStack");
        QTest::newRow("pushed: back") << true << false;
        QTest::newRow("presented: dismissed") << false << false;
        QTest::newRow("pushed in a presented stack: back, the stack stays") << true << true;
    }
    // After cancel the screen must be destroyed, and a stack it was pushed on must be back to one
    // controller. Something stays presented over the root only when the screen sat inside a
    // presented stack.
    void cancelLeavesTheWayTheScreenCame() {
        QFETCH(bool, pushed);
        QFETCH(bool, inPresentedStack);
        auto root = std::make_unique<signet::ViewController>();
        signet::ViewController* under = root.get();
        QPointer<signet::NavigationController> stack;
        // The last row takes the else branch: the screen is pushed onto a new stack with a plain
        // root, and that stack is presented over the root.
        if (pushed && !inPresentedStack) {
            auto navigation = std::make_unique<signet::NavigationController>(std::move(root));
            stack = navigation.get();
            show(std::move(navigation));
            stack->pushViewController(makeScreen(), false);
        } else {
            show(std::move(root));
            std::unique_ptr<signet::ViewController> presented = makeScreen();
            if (inPresentedStack) {
                auto navigation = std::make_unique<signet::NavigationController>(
                    std::make_unique<signet::ViewController>());
                stack = navigation.get();
                navigation->pushViewController(std::move(presented), false);
                presented = std::move(navigation);
            }
            under->present(std::move(presented), false);
        }
        // The QPointer turns null when the screen is destroyed, which is how the test sees the
        // cancel complete.
        QPointer<OcelotViewController> scanner = screen;
        QVERIFY(scanner->cancelButton());
        scanner->cancelButton()->click();
        QTRY_VERIFY(scanner.isNull());
        if (pushed) {
            QVERIFY(stack);
            QCOMPARE(stack->viewControllers().size(), std::size_t(1));
        }
        QCOMPARE(under->presentedViewController() != nullptr, inPresentedStack);
    }

    // The application puts the screen on its own dark blue; the instruction must stay legible on
    // that as well as on the platform's plain window colour.
    void instructionIsLegibleOnTheScreensBackground_data() {
        QTest::addColumn<QColor>("background");
        // An invalid colour leaves the screen on the platform's colour.
        QTest::newRow("the platform's window colour") << QColor();
        QTest::newRow("the application's blue") << QColor::fromRgbF(0, 0.49f, 0.73f);
        QTest::newRow("navy") << QColor(0, 40, 100);
        QTest::newRow("a pale yellow") << QColor(255, 240, 160);
    }
    void instructionIsLegibleOnTheScreensBackground() {
        QFETCH(QColor, background);
        showScreen();
        if (background.isValid())
            signet::setBackgroundColor(*screen->view(), background);
        // Waiting for exposure lets the label be drawn before its drawn contrast is measured.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const double contrast = signet::testing::drawnContrast(*screen->instuctionsLabel());
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
    }

    void deniedShowsTheAlertOnEveryAppearance_data() {
        QTest::addColumn<bool>("canOpenSettings");
        QTest::newRow("settings cannot be opened") << false;
        QTest::newRow("settings can be opened") << true;
    }
    void deniedShowsTheAlertOnEveryAppearance() {
        QFETCH(bool, canOpenSettings);
        // A Denied status, with canOpenSettings deciding whether the alert's action gets a
        // handler.
        authorization = std::make_shared<ScriptedCameraAuthorization>(CameraAuthorizationStatus::Denied,
                                                                      false, canOpenSettings);
        showScreen();
        // Two rounds, so the alert must come back after each reappearance, not only the first
        // time.
        for (int appearance = 0; appearance < 2; ++appearance) {
            QTRY_VERIFY(qobject_cast<signet::AlertController*>(screen->presentedViewController()));
            auto* alert = qobject_cast<signet::AlertController*>(screen->presentedViewController());
            QCOMPARE(alert->alertTitle(), QStringLiteral("Camera access denied"));
            QVERIFY(alert->message() && alert->message()->contains(QStringLiteral("privacy settings")));
            QCOMPARE(alert->actions().size(), std::size_t(1));
            QCOMPARE(alert->actions()[0].title, QStringLiteral("OK"));
            // The single OK action has a handler only when settings can be opened, so choosing it
            // in both rounds opens settings twice or never.
            QCOMPARE(bool(alert->actions()[0].handler), canOpenSettings);
            alert->choose(0);
            QTRY_VERIFY(!screen->presentedViewController());
            reappear();
        }
        QCOMPARE(authorization->settingsOpened.load(), canOpenSettings ? 2 : 0);
        // A denied screen never makes a session.
        QCOMPARE(backend->camera().sessionsMade.load(), 0);
    }

    void askingForAccess_data() {
        QTest::addColumn<bool>("grants");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }
    // With NotDetermined the screen asks exactly once. Granting starts the camera with no alert;
    // refusing shows the alert and makes no session.
    void askingForAccess() {
        QFETCH(bool, grants);
        authorization =
            std::make_shared<ScriptedCameraAuthorization>(CameraAuthorizationStatus::NotDetermined, grants);
        showScreen();
        if (grants) {
            QTRY_COMPARE(backend->camera().startCalls.load(), 1);
            QVERIFY(!screen->presentedViewController());
        } else {
            QTRY_VERIFY(qobject_cast<signet::AlertController*>(screen->presentedViewController()));
            QCOMPARE(backend->camera().sessionsMade.load(), 0);
        }
        QCOMPARE(authorization->requests.load(), 1);
    }

    // Restricted gives no alert, no session and no capture on a tap.
    void restrictedDoesNothing() {
        authorization = std::make_shared<ScriptedCameraAuthorization>(CameraAuthorizationStatus::Restricted);
        backend->camera().photo = photoOf({textSymbol("x")});
        RecordingDelegate delegate;
        showScreen();
        screen->setDelegate(&delegate);
        // An authorized screen shown beside it proves the event loop has run its start.
        auto otherBackend = std::make_shared<FakeCameraBackend>();
        // Its view is shown on its own, outside the test window, and the screen is destroyed when
        // the test returns.
        auto other = std::make_unique<OcelotViewController>();
        other->setCameraBackend(otherBackend);
        other->setCameraAuthorization(
            std::make_shared<ScriptedCameraAuthorization>(CameraAuthorizationStatus::Authorized));
        other->view()->show();
        QTRY_COMPARE(otherBackend->camera().startCalls.load(), 1);
        QCOMPARE(backend->camera().sessionsMade.load(), 0);
        QVERIFY(!screen->presentedViewController());
        tap();
        QCOMPARE(backend->camera().captures.load(), 0);
    }

    // Each configuration failure and the line it must print.
    void failedConfigurationIsNotRetried_data() {
        QTest::addColumn<CaptureConfiguration>("failure");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("no camera") << CaptureConfiguration::NoDevice
                                   << QByteArray("Unable to find capture device");
        QTest::newRow("no input") << CaptureConfiguration::NoInput
                                  << QByteArray("Unable to obtain video input");
        QTest::newRow("input refused")
            << CaptureConfiguration::InputNotAddable << QByteArray("Unable to add input");
        QTest::newRow("output refused")
            << CaptureConfiguration::OutputNotAddable << QByteArray("Unable to add output");
    }
    void failedConfigurationIsNotRetried() {
        QFETCH(CaptureConfiguration, failure);
        QFETCH(QByteArray, line);
        backend->camera().configuration = failure;
        backend->camera().photo = photoOf({textSymbol("x")});
        StdoutCapture printed;
        showScreen();
        // The session is still started once even after a failed configure.
        QTRY_COMPARE(backend->camera().startCalls.load(), 1);
        QVERIFY(printed.contains(line));
        // Said on the screen too, in the instruction's place.
        QCOMPARE(screen->instuctionsLabel()->text(), QString::fromLatin1(line));
        tap();
        QCOMPARE(backend->camera().captures.load(), 0);

        // On reappearing, the same session is stopped and started again but never configured
        // again, and taps still capture nothing.
        reappear();
        QTRY_COMPARE(backend->camera().startCalls.load(), 2);
        QCOMPARE(backend->camera().stopCalls.load(), 1);
        QCOMPARE(backend->camera().sessionsMade.load(), 1);
        QCOMPARE(backend->camera().configureCalls.load(), 1);
        tap();
        QCOMPARE(backend->camera().captures.load(), 0);
    }

    // The system's camera, where the machine has none (a headless test machine).
    void systemCameraWithoutADevice() {
        // Skipped where a camera exists, because the expected failure would then not happen.
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera");
        StdoutCapture printed;
        // No backend is set, so the screen uses its system camera.
        auto made = std::make_unique<OcelotViewController>();
        made->setCameraAuthorization(authorization);
        screen = made.get();
        RecordingDelegate delegate;
        screen->setDelegate(&delegate);
        show(std::move(made));
        QTRY_VERIFY(printed.contains("Unable to find capture device"));
        QCOMPARE(screen->instuctionsLabel()->text(), QStringLiteral("Unable to find capture device"));
        tap();
        // One pass of the event loop lets any queued capture work run before the test checks that
        // nothing was processed or delivered.
        QCoreApplication::processEvents();
        QVERIFY(!printed.contains("Finished processing photo"));
        QCOMPARE(*delegate.callCount, 0);
    }

    // Reappearing stops and restarts the one session instead of building another.
    void sessionIsBuiltOnceAndRestarted() {
        showScreen();
        QTRY_COMPARE(backend->camera().startCalls.load(), 1);
        reappear();
        QTRY_COMPARE(backend->camera().startCalls.load(), 2);
        QCOMPARE(backend->camera().stopCalls.load(), 1);
        QCOMPARE(backend->camera().sessionsMade.load(), 1);
    }

    void releasedDelegateHearsNothing() {
        backend->camera().photo = photoOf({textSymbol("late")});
        auto firstCalls = std::make_shared<int>(0);
        auto first = std::make_unique<RecordingDelegate>(firstCalls);
        showScreen();
        screen->setDelegate(first.get());
        QTRY_COMPARE(backend->camera().startCalls.load(), 1);
        // The capture is still pending when the first delegate is destroyed.
        tap();
        first.reset();
        // The screen must have dropped its pointer to the destroyed delegate.
        QCOMPARE(screen->delegate(), nullptr);
        // The photo goes to whoever is the delegate when it arrives, never to the one that is gone.
        RecordingDelegate second;
        screen->setDelegate(&second);
        QTRY_COMPARE(*second.callCount, 1);
        QCOMPARE(*firstCalls, 0);
    }

    void screenGoneBeforeDeliveryCallsNobody() {
        backend->camera().photo = photoOf({textSymbol("late")});
        RecordingDelegate delegate;
        StdoutCapture printed;
        showScreen();
        screen->setDelegate(&delegate);
        QTRY_COMPARE(backend->camera().startCalls.load(), 1);
        tap();
        // Destroying the window destroys the screen while the capture thread may still be running.
        window.reset();
        // Detection still runs and prints its result, yet the delegate must hear nothing.
        QTRY_VERIFY(printed.contains("Symbology: QRCode"));
        QCoreApplication::processEvents();
        QCOMPARE(*delegate.callCount, 0);
    }
};

QTEST_MAIN(OcelotViewControllerTest)
#include "OcelotViewControllerTest.moc"
