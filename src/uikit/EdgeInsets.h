#pragma once

#include <QMargins>

namespace signet {

// Insets in points, in the order top, left, bottom, right. Unlike QMargins they may be fractional
// and negative (a content inset can go below zero).
struct EdgeInsets {
    qreal top = 0;
    qreal left = 0;
    qreal bottom = 0;
    qreal right = 0;

    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;

    [[nodiscard]] QMargins toMargins() const {
        return QMargins(qRound(left), qRound(top), qRound(right), qRound(bottom));
    }
};

} // namespace signet
