#pragma once

#include "widgets/ZyBaseUIButton.h"

namespace signet {

// The themed button: white title on the control colour, gray while disabled (also when a parent
// disables it).
class ZySQRLBaseUIButton : public ZyBaseUIButton {
    Q_OBJECT
public:
    explicit ZySQRLBaseUIButton(const QRect& frame = {}, QWidget* parent = nullptr);

    void applyLook() override;

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace signet
