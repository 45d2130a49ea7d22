#pragma once

#include "widgets/ZyBaseUISlider.h"

namespace signet {

// The themed slider: white on the control colour, reporting only the value where the user lets
// go.
class ZySQRLUISlider : public ZyBaseUISlider {
    Q_OBJECT
public:
    explicit ZySQRLUISlider(const QRect& frame = {}, QWidget* parent = nullptr);

    void applyLook() override;
};

} // namespace signet
