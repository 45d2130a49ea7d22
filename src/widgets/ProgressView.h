#pragma once

#include "shared/ProgressObserverIdentifier.h"
#include "shared/TkProgress.h"
#include "widgets/ProgressModel.h"
#include "widgets/ZyFormView.h"

#include <memory>
#include <optional>
#include <QPointer>

#include <QProgressBar>

#include "uikit/VisualEffectView.h"

class QPropertyAnimation;

namespace signet {

// The progress screen's view: one horizontal bar that moves smoothly to each fraction of a progress
// tree's root, over a blurred background (black when transparency is reduced).
class ProgressView : public ZyFormView {
    Q_OBJECT
public:
    explicit ProgressView(QWidget* parent = nullptr);
    ~ProgressView() override;

    std::shared_ptr<ProgressViewModel> viewModel;
    TkProgress::Ptr rootProgress;

    // Observes rootProgress, which must be set, makes the bar and the background.
    void setup();
    void updateViewfromViewModel();

    [[nodiscard]] QProgressBar* progressView() const { return progressView_.data(); }
    // Absent when transparency is reduced.
    [[nodiscard]] VisualEffectView* blurView() const { return blurView_.data(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeProgressBar();
    void setProgress(double fraction);
    void animateBar(int value);

    QPointer<QProgressBar> progressView_;
    QPointer<VisualEffectView> blurView_;
    // A child of the bar.
    QPointer<QPropertyAnimation> barAnimation_;
    std::optional<ProgressObserverIdentifier> fractionObserver_;
    NotificationObservation modelObservation_;
};

} // namespace signet
