#pragma once

#include "widgets/ZyFormView.h"

namespace signet {

// Shown instead of the products where payments are not allowed: one explanatory text.
class IAPDisabledView : public ZyFormView {
    Q_OBJECT
public:
    explicit IAPDisabledView(QWidget* parent = nullptr);
    explicit IAPDisabledView(const QRect& frame, QWidget* parent = nullptr);

private:
    void build();
};

} // namespace signet
