#pragma once

#include "widgets/ZyBaseUIButton.h"

namespace signet {

// A button that dismisses what its window's root screen presents.
class ZyDismissUIButton : public ZyBaseUIButton {
    Q_OBJECT
public:
    explicit ZyDismissUIButton(const QRect& frame = {}, QWidget* parent = nullptr);

    void didTap();
};

} // namespace signet
