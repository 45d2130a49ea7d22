/*
 * Reads the kept rescue code once the screen's view has loaded and shows it as UTF-8 text. Every
 * failure along the way ends in an empty label: a missing store, an unreadable value, or bytes
 * that are not valid UTF-8.
 */
#include "screens/identity/RescueCodeBackupViewController.h"

#include <QStringDecoder>

namespace signet {

namespace {

// The kept code as text, or nothing when it is not valid UTF-8.
std::optional<QString> decoded(const SecureBytes& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

RescueCodeBackupViewController::RescueCodeBackupViewController()
    : rescueCode(std::in_place) {}

RescueCodeBackupViewController::~RescueCodeBackupViewController() = default;

void RescueCodeBackupViewController::viewDidLoad() {
    ZySQRLBaseViewController::viewDidLoad();
    // Without a label, the stored code is not read at all.
    if (!rescuecodeLabel)
        return;
    const std::optional<SecureBytes> stored = rescueCode ? rescueCode->read() : std::nullopt;
    const std::optional<QString> text = stored ? decoded(*stored) : std::nullopt;
    rescuecodeLabel->setText(text.value_or(QString()));
}

} // namespace signet
