#include "screens/identity/BackupIdentityToQRCode.h"

#include "screens/identity/AspectFitImageView.h"

#include <QVBoxLayout>

namespace signet {

namespace {

constexpr int kSmallestQRSide = 120;

} // namespace

BackupIdentityToQRCode::BackupIdentityToQRCode() = default;

void BackupIdentityToQRCode::layoutQRImage() {
    auto* layout = new QVBoxLayout(view());
    layout->addWidget(stackView(), 0, Qt::AlignCenter);
    if (qrImageView) {
        // Shown at its own size where there is room; a smaller window gets it smaller, whole and
        // square, rather than cut at the edges.
        qrImageView->setMinimumSize(kSmallestQRSide, kSmallestQRSide);
        stackView()->addArrangedSubview(qrImageView);
    }
}

} // namespace signet
