#pragma once

#include "uikit/Label.h"

namespace signet {

// A label that gives itself a look when it is made: white on green, corners rounded by a quarter
// of its height at that moment (a label made with a zero frame keeps square corners).
class ZyBaseUILabel : public Label {
    Q_OBJECT
public:
    explicit ZyBaseUILabel(const QRect& frame = {}, QWidget* parent = nullptr);

    virtual void applyLook();
};

} // namespace signet
