#pragma once

#include "uikit/Button.h"

namespace signet {

// A button that gives itself a look when it is made: the plain one is green on yellow with a
// placeholder title; subclasses replace the look.
class ZyBaseUIButton : public Button {
    Q_OBJECT
public:
    explicit ZyBaseUIButton(const QRect& frame = {}, QWidget* parent = nullptr);

    // Each constructor runs its own class's look, so a subclass's look wins.
    virtual void applyLook();
};

} // namespace signet
