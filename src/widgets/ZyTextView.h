#pragma once

#include "uikit/TextView.h"

namespace signet {

// A text view with a starting look (white justified text on red, rounded corners) that the
// screens restyle.
class ZyTextView : public TextView {
    Q_OBJECT
public:
    explicit ZyTextView(const QRect& frame = {}, QWidget* parent = nullptr);

private:
    void applyLook();
};

} // namespace signet
