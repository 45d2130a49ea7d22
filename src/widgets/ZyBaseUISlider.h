#pragma once

#include "uikit/Slider.h"

namespace signet {

// A slider with a plain look (green on yellow) that its own constructors do not apply: made
// directly it keeps the platform's look.
class ZyBaseUISlider : public Slider {
    Q_OBJECT
public:
    explicit ZyBaseUISlider(const QRect& frame = {}, QWidget* parent = nullptr);

    virtual void applyLook();
};

} // namespace signet
