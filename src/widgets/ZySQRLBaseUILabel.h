#pragma once

#include "widgets/ZyBaseUILabel.h"

namespace signet {

// The themed label: white on the primary colour.
class ZySQRLBaseUILabel : public ZyBaseUILabel {
    Q_OBJECT
public:
    explicit ZySQRLBaseUILabel(const QRect& frame = {}, QWidget* parent = nullptr);

    void applyLook() override;
};

} // namespace signet
