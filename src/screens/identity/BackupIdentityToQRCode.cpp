#include "screens/identity/BackupIdentityToQRCode.h"

#include "screens/identity/AspectFitImageView.h"

#include <QVBoxLayout>

namespace signet {

BackupIdentityToQRCode::BackupIdentityToQRCode() = default;

void BackupIdentityToQRCode::layoutQRImage() {
    auto* layout = new QVBoxLayout(view());
    layout->addWidget(stackView(), 0, Qt::AlignCenter);
    if (qrImageView) {
        qrImageView->setMinimumSize(qrImageView->sizeHint());
        stackView()->addArrangedSubview(qrImageView);
    }
}

} // namespace signet
