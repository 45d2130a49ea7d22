#pragma once

#include "widgets/ZySQRLBaseViewController.h"

#include <optional>
#include <QPointer>
#include <QString>

namespace signet {

class ZySQRLBaseUIButton;
class ZyTextView;

// The identity's textual form, as large as fits, with a button that copies it.
class BackupIdentityAsText : public ZySQRLBaseViewController {
    Q_OBJECT
public:
    BackupIdentityAsText();

    QPointer<ZyTextView> idTextView;
    std::optional<QString> idText;
    QPointer<ZySQRLBaseUIButton> button;

    // Puts idText into the text view, fitted to its bounds; nothing before the view exists.
    void showText();
    // The text view's text onto the clipboard; nothing when it has none.
    void copytoPasteboard();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
};

} // namespace signet
