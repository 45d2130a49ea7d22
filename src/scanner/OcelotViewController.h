#pragma once

#include "scanner/OcelotExport.h"
#include "scanner/QRCodeWithBinaryDetail.h"
#include "uikit/Button.h"
#include "uikit/Label.h"
#include "uikit/ScreenReference.h"
#include "uikit/StackView.h"
#include "uikit/ViewController.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QImage;

namespace signet {
class GestureRecognizer;
} // namespace signet

namespace ocelot {

class CameraAuthorization;
class CameraBackend;
class CaptureSession;
class OcelotResultsDelegate;
class VideoPreviewView;

// The camera screen: a live preview with an instruction under it and, unless the screen is the root
// of its navigation stack, a Cancel button. Each tap on the preview takes one photo, which is
// searched for barcodes on a worker thread; the QR codes found go to the delegate in one call, on
// the main thread, also when there are none.
//
// Subclasses override viewDidLoad (calling this class's first) and may lay stackView() out anew.
// The camera and its permission are seams: the system's by default, set before the first
// appearance to use others.
class OCELOT_EXPORT OcelotViewController : public signet::ViewController {
    Q_OBJECT
public:
    OcelotViewController();
    ~OcelotViewController() override;

    // The column of preview, instruction and Cancel button; null until the view is loaded.
    [[nodiscard]] signet::StackView* stackView() const { return stackView_; }
    void setStackView(signet::StackView* stackView) { stackView_ = stackView; }
    [[nodiscard]] signet::Button* cancelButton() const { return cancelButton_; }
    void setCancelButton(signet::Button* button) { cancelButton_ = button; }
    [[nodiscard]] signet::Label* instuctionsLabel() const { return instuctionsLabel_; }
    void setInstuctionsLabel(signet::Label* label) { instuctionsLabel_ = label; }

    // Held weakly; null once the delegate is gone.
    [[nodiscard]] OcelotResultsDelegate* delegate() const;
    void setDelegate(OcelotResultsDelegate* delegate);

    // The tap recognizer's action: takes a photo.
    void selectPreview(signet::GestureRecognizer* recognizer);

    void setCameraAuthorization(std::shared_ptr<CameraAuthorization> authorization);
    void setCameraBackend(std::shared_ptr<CameraBackend> backend);
    // What screens made later start with (null restores the system's). Main thread only.
    static void setDefaultCameraAuthorization(std::shared_ptr<CameraAuthorization> authorization);
    static void setDefaultCameraBackend(std::shared_ptr<CameraBackend> backend);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The Cancel button's action.
    void dismissMe();
    void snapPhoto();

private:
    void makeCancelButtonUnlessRoot();
    void keepInstructionsReadable();
    void checkCameraPermission();
    void startCaptureSession();
    void configureCaptureSession();
    void showCameraAccessDeniedAlert();
    void reportResults(const std::vector<QRCodeWithBinaryDetail>& results);
    static void photoOutput(const signet::ScreenReference& screen, std::optional<QImage> photo);
    [[nodiscard]] static std::optional<std::vector<QRCodeWithBinaryDetail>> scanImage(const QImage& image);

    // A child of the view, which the screen owns.
    VideoPreviewView* previewView_ = nullptr;
    QPointer<signet::StackView> stackView_;
    std::unique_ptr<CaptureSession> captureSession_;
    QPointer<signet::Button> cancelButton_;
    QPointer<signet::Label> instuctionsLabel_;
    bool isCaptureSessionConfigured_ = false;
    OcelotResultsDelegate* delegate_ = nullptr;
    std::weak_ptr<const void> delegateLifetime_;
    std::shared_ptr<CameraAuthorization> authorization_;
    std::shared_ptr<CameraBackend> backend_;
};

} // namespace ocelot
