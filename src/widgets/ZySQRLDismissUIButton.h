#pragma once

#include "widgets/ZySQRLBaseUIButton.h"

namespace signet {

// The themed dismiss button; it dismisses as the plain one does.
class ZySQRLDismissUIButton : public ZySQRLBaseUIButton {
    Q_OBJECT
public:
    explicit ZySQRLDismissUIButton(const QRect& frame = {}, QWidget* parent = nullptr);

    void didTap();
};

} // namespace signet
