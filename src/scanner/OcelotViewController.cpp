/*
 * Builds the scanner screen: a camera preview above an instruction label, plus a Cancel button
 * when the screen is not the navigation root. Each appearance checks camera authorization; once
 * access is granted, a session from the backend is created, configured and started, and
 * disappearing stops it. A tap on the preview takes a still photo. The photo goes to a background
 * queue for QR detection, and the details return to the main thread through a screen reference and
 * reach the delegate while it lives. The authorization and backend come from the per-screen
 * setters, else the process-wide defaults, else the system ones.
 */
#include "scanner/OcelotViewController.h"

#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Logger.h"
#include "scanner/BarcodeDetector_p.h"
#include "scanner/CameraAuthorization.h"
#include "scanner/CameraBackend.h"
#include "scanner/OcelotResultsDelegate.h"
#include "scanner/OcelotTexts_p.h"
#include "scanner/QRPayloadExtraction_p.h"
#include "scanner/ScannerConsole_p.h"
#include "scanner/VideoPreviewView.h"
#include "uikit/AlertController.h"
#include "uikit/Contrast.h"
#include "uikit/MainThread.h"
#include "uikit/NavigationController.h"
#include "uikit/TapGestureRecognizer.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace ocelot {

using signet::AlertAction;
using signet::AlertActionStyle;
using signet::AlertController;
using signet::Button;
using signet::ControlState;
using signet::Label;
using signet::StackView;
using signet::ViewController;

namespace {

// A process-wide override, empty until set. It is read only by the constructor, so setting it
// affects only screens created afterwards.
std::shared_ptr<CameraAuthorization>& defaultAuthorization() {
    static std::shared_ptr<CameraAuthorization> authorization;
    return authorization;
}

// Same rule as the authorization default: it is read only at construction.
std::shared_ptr<CameraBackend>& defaultBackend() {
    static std::shared_ptr<CameraBackend> backend;
    return backend;
}

// An identity QR is an offline password-guessing target and a login code carries its nut.
QString printablePayload(const QString& payload) {
    if (signet::Logger::privateLoggingEnabled())
        return payload;
    // With private logging off, only the length is logged. For example, a 40-character payload
    // becomes "<private> (40 characters)".
    return QStringLiteral("<private> (%1 characters)").arg(payload.size());
}

// White, as the screens around it write, wherever white reaches the contrast that text needs
// (4.5:1); black on lighter backgrounds.
QColor readableOn(const QColor& background) {
    return signet::whiteOrBlackOn(background, 4.5);
}

} // namespace

// An empty default falls back to the system instance.
OcelotViewController::OcelotViewController()
    : authorization_(defaultAuthorization() ? defaultAuthorization() : CameraAuthorization::system())
    , backend_(defaultBackend() ? defaultBackend() : CameraBackend::system()) {}

OcelotViewController::~OcelotViewController() {
    // Detaches the session from the preview so the view keeps no pointer to the session, which is
    // destroyed with this object's members.
    if (previewView_)
        previewView_->setSession(nullptr);
}

OcelotResultsDelegate* OcelotViewController::delegate() const {
    // delegate_ is a raw pointer; the weak lifetime turns it into null once the delegate is
    // destroyed.
    return delegateLifetime_.expired() ? nullptr : delegate_;
}

void OcelotViewController::setDelegate(OcelotResultsDelegate* delegate) {
    delegate_ = delegate;
    // A null delegate clears both the pointer and the lifetime.
    delegateLifetime_ = delegate ? delegate->lifetime() : std::weak_ptr<const void>();
}

void OcelotViewController::setCameraAuthorization(std::shared_ptr<CameraAuthorization> authorization) {
    // Null restores the system instance, not the process-wide default.
    authorization_ = authorization ? std::move(authorization) : CameraAuthorization::system();
}

void OcelotViewController::setCameraBackend(std::shared_ptr<CameraBackend> backend) {
    // Null restores the system backend, not the process-wide default.
    backend_ = backend ? std::move(backend) : CameraBackend::system();
}

void OcelotViewController::setDefaultCameraAuthorization(std::shared_ptr<CameraAuthorization> authorization) {
    defaultAuthorization() = std::move(authorization);
}

void OcelotViewController::setDefaultCameraBackend(std::shared_ptr<CameraBackend> backend) {
    defaultBackend() = std::move(backend);
}

void OcelotViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setEdgesForExtendedLayout(signet::RectEdge::None);
    setExtendedLayoutIncludesOpaqueBars(false);

    stackView_ = new StackView;
    stackView_->setObjectName(QStringLiteral("stackView"));
    stackView_->setAxis(signet::StackAxis::Vertical);
    stackView_->setDistribution(signet::StackDistribution::Fill);
    stackView_->setAlignment(signet::StackAlignment::Fill);
    auto* layout = new QVBoxLayout(view());
    // The stack view fills the whole view with no margins.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stackView_);

    previewView_ = new VideoPreviewView;
    previewView_->setMinimumSize(160, 120);
    stackView_->addArrangedSubview(previewView_);
    // Stretch 1 gives the preview all spare height, leaving the label and button at their natural
    // size.
    stackView_->setStretch(previewView_, 1);

    instuctionsLabel_ = new Label;
    instuctionsLabel_->setObjectName(QStringLiteral("instuctionsLabel"));
    instuctionsLabel_->setText(QStringLiteral("Tap on a QR Code to Scan it"));
    instuctionsLabel_->setAlignment(Qt::AlignCenter);
    instuctionsLabel_->setMargin(8);
    stackView_->addArrangedSubview(instuctionsLabel_);
    // Sets the label colour once now; eventFilter keeps it current when the palette changes.
    keepInstructionsReadable();

    auto* tap = new signet::TapGestureRecognizer(previewView_);
    connect(tap, &signet::GestureRecognizer::recognized, this, &OcelotViewController::selectPreview);

    // Must run after stackView_ exists, because the button is added to it.
    makeCancelButtonUnlessRoot();
}

void OcelotViewController::makeCancelButtonUnlessRoot() {
    if (auto* navigation = navigationController()) {
        const auto stack = navigation->viewControllers();
        // The root of a navigation stack has nothing to cancel back to, so it gets no button. A
        // screen outside any navigation controller always gets one.
        if (!stack.empty() && stack.front() == this)
            return;
    }
    cancelButton_ = new Button;
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setTitle(QStringLiteral("Cancel"), ControlState::Normal);
    cancelButton_->setBackgroundColor(Qt::white);
    cancelButton_->setTitleColor(Qt::blue, ControlState::Normal);
    connect(cancelButton_, &Button::clicked, this, &OcelotViewController::dismissMe);
    stackView_->addArrangedSubview(cancelButton_);
}

// Subclasses give the screen their own background, so the instruction follows whatever lies behind
// it.
void OcelotViewController::keepInstructionsReadable() {
    if (!instuctionsLabel_)
        return;
    const QColor own = instuctionsLabel_->backgroundColor();
    // The label's own background counts only when it is valid and not fully transparent; otherwise
    // the view's window colour is used.
    const QColor behind = own.isValid() && own.alpha() > 0 ? own : view()->palette().color(QPalette::Window);
    const QColor text = readableOn(behind);
    if (instuctionsLabel_->textColor() != text)
        instuctionsLabel_->setTextColor(text);
}

bool OcelotViewController::eventFilter(QObject* watched, QEvent* event) {
    // Reacts only to palette changes of the loaded view itself, where the label lives.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::PaletteChange)
        keepInstructionsReadable();
    return ViewController::eventFilter(watched, event);
}

void OcelotViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Runs on every appearance, so a session stopped in viewWillDisappear is started again through
    // startCaptureSession.
    checkCameraPermission();
}

void OcelotViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Stops only a session that was configured and is running; the session itself is kept for the
    // next appearance.
    if (isCaptureSessionConfigured_ && captureSession_ && captureSession_->isRunning())
        captureSession_->stopRunning();
}

void OcelotViewController::selectPreview(signet::GestureRecognizer* recognizer) {
    Q_UNUSED(recognizer);
    snapPhoto();
}

// Leaves the way the screen came: back when it was pushed onto a stack, dismissed when presented.
void OcelotViewController::dismissMe() {
    if (auto* navigation = navigationController()) {
        const auto stack = navigation->viewControllers();
        // Pops only when this screen is on top of a stack of more than one and is not its root.
        // Any other case is dismissed as presented.
        if (stack.size() > 1 && stack.front() != this && navigation->topViewController() == this) {
            navigation->popViewController(true);
            return;
        }
    }
    dismiss(true);
}

void OcelotViewController::checkCameraPermission() {
    switch (authorization_->status()) {
    case CameraAuthorizationStatus::NotDetermined: {
        const auto screen = reference();
        // The answer may arrive on any thread and after the screen is gone, so it returns to the
        // main thread through the screen reference rather than through this.
        authorization_->requestAccess([screen](bool granted) {
            screen.asyncOnMain([granted](ViewController& s) {
                auto& self = static_cast<OcelotViewController&>(s);
                if (granted)
                    self.startCaptureSession();
                else
                    self.showCameraAccessDeniedAlert();
            });
        });
        break;
    }
    case CameraAuthorizationStatus::Denied:
        // Queued for the main thread instead of being shown inside viewWillAppear.
        signet::asyncOnMain(this, [this] { showCameraAccessDeniedAlert(); });
        break;
    case CameraAuthorizationStatus::Authorized:
        signet::asyncOnMain(this, [this] { startCaptureSession(); });
        break;
    case CameraAuthorizationStatus::Restricted:
        // Restricted shows nothing and starts no session.
        break;
    }
}

void OcelotViewController::startCaptureSession() {
    // After the first attempt, appearances only restart the existing session, whether or not its
    // configuration succeeded.
    if (isCaptureSessionConfigured_) {
        if (captureSession_ && !captureSession_->isRunning())
            captureSession_->startRunning();
        return;
    }
    captureSession_ = backend_->makeSession();
    // When the backend gives no session, the flag stays false, so the next appearance tries again.
    if (!captureSession_)
        return;
    // previewView_ is null only before the view loads; then the session gets no sink.
    captureSession_->setPreviewSink(previewView_ ? previewView_->videoSink() : nullptr);
    if (previewView_)
        previewView_->setSession(captureSession_.get());
    configureCaptureSession();
    // A configuration that failed is not tried again.
    isCaptureSessionConfigured_ = true;
    // Started even after a failed configuration, which leaves the preview black.
    captureSession_->startRunning();
    if (previewView_)
        previewView_->updateVideoOrientation();
}

void OcelotViewController::configureCaptureSession() {
    QString failure;
    switch (captureSession_->configure()) {
    // Success returns before the label is touched.
    case CaptureConfiguration::Configured:
        return;
    case CaptureConfiguration::NoDevice:
        failure = QStringLiteral("Unable to find capture device");
        break;
    case CaptureConfiguration::NoInput:
        failure = QStringLiteral("Unable to obtain video input");
        break;
    case CaptureConfiguration::InputNotAddable:
        failure = QStringLiteral("Unable to add input");
        break;
    case CaptureConfiguration::OutputNotAddable:
        failure = QStringLiteral("Unable to add output");
        break;
    }
    printLine(failure);
    // The preview stays black and taps do nothing: the person is told why, where the instruction
    // to tap stood.
    if (instuctionsLabel_)
        instuctionsLabel_->setText(failure);
}

void OcelotViewController::snapPhoto() {
    // A tap does nothing without a session that has a photo output and a camera feeding the
    // preview, as after a failed configuration.
    if (!captureSession_ || !captureSession_->hasPhotoOutput() || !captureSession_->hasPreviewConnection())
        return;
    PhotoSettings settings;
    const auto modes = captureSession_->supportedFlashModes();
    // Auto flash only when the session supports it; otherwise PhotoSettings keeps its default
    // mode.
    if (std::find(modes.begin(), modes.end(), FlashMode::Auto) != modes.end())
        settings.flashMode = FlashMode::Auto;
    // A tap while an earlier photo is still being processed takes another: the owner deals with
    // repeated results.
    const auto screen = reference();
    captureSession_->capturePhoto(
        settings, [screen](std::optional<QImage> photo) { photoOutput(screen, std::move(photo)); });
}

void OcelotViewController::photoOutput(const signet::ScreenReference& screen, std::optional<QImage> photo) {
    printLine(QStringLiteral("Finished processing photo"));
    // A missing or null image ends here, and the delegate hears nothing for this photo.
    if (!photo || photo->isNull()) {
        printLine(QStringLiteral("Could not get image representation"));
        return;
    }
    printLine(QStringLiteral("Scanning image"));
    // Detection takes a while on a large photo: never on the main or the capture thread. Only the
    // image and a reference that dies with the screen go along.
    signet::DispatchQueue::global(signet::QualityOfService::UserInitiated)
        .async([screen, image = std::move(*photo)] {
            auto results = scanImage(image);
            // Null only when detection threw; an empty list is still reported.
            if (!results)
                return;
            screen.asyncOnMain([results = std::move(*results)](ViewController& s) {
                static_cast<OcelotViewController&>(s).reportResults(results);
            });
        });
}

// Static and stateless, so it can run on the background queue without the screen.
std::optional<std::vector<QRCodeWithBinaryDetail>> OcelotViewController::scanImage(const QImage& image) {
    std::vector<BarcodeObservation> observations;
    try {
        observations = BarcodeDetector::detect(image);
    } catch (const std::exception&) {
        printLine(QStringLiteral("Could not perform barcode-request!"));
        return std::nullopt;
    }
    printLine(QStringLiteral("Barcode observation"));
    printLine(QStringLiteral("Number of results found: %1").arg(observations.size()));
    std::vector<QRCodeWithBinaryDetail> details;
    for (const auto& observation : observations) {
        if (observation.payload)
            printLine(QStringLiteral("Payload: ") + printablePayload(*observation.payload));
        printLine(QStringLiteral("Symbology: ") + observation.symbology);
        // Only observations with a descriptor, which observationOf sets for QR codes, become
        // details; the rest are only logged.
        if (observation.descriptor)
            details.push_back(QRPayloadExtraction::detail(observation.descriptor->errorCorrectedPayload,
                                                          observation.descriptor->symbolVersion,
                                                          observation.payload));
    }
    return details;
}

void OcelotViewController::reportResults(const std::vector<QRCodeWithBinaryDetail>& results) {
    // Results for a delegate that is already destroyed are dropped.
    if (auto* receiver = delegate())
        receiver->didFindCodes(results);
}

void OcelotViewController::showCameraAccessDeniedAlert() {
    auto alert =
        std::make_unique<AlertController>(OcelotTexts::error(), OcelotTexts::cameraAccessDeniedMessage());
    AlertAction action{OcelotTexts::goMessage(), AlertActionStyle::Default, {}};
    // The Go action gets a handler only where a privacy settings page exists; otherwise it has
    // none.
    if (authorization_->canOpenPrivacySettings()) {
        // Captures the shared authorization rather than this, so the handler does not depend on
        // the screen still existing.
        action.handler = [authorization = authorization_] {
            authorization->openPrivacySettings();
        };
    }
    alert->addAction(std::move(action));
    present(std::move(alert), true);
}

} // namespace ocelot
