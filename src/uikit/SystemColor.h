/*
 * Inline functions that each build a fixed opaque RGB colour on every call, except clear, which is
 * black with alpha 0 and so fully transparent.
 */
#pragma once

#include <QColor>

namespace signet {

// The platform's named colours in their light-mode values.
namespace SystemColor {
inline QColor gray() {
    return QColor(142, 142, 147);
}
inline QColor red() {
    return QColor(255, 59, 48);
}
inline QColor orange() {
    return QColor(255, 149, 0);
}
inline QColor yellow() {
    return QColor(255, 204, 0);
}
inline QColor green() {
    return QColor(52, 199, 89);
}
inline QColor blue() {
    return QColor(0, 122, 255);
}
inline QColor white() {
    return QColor(255, 255, 255);
}
inline QColor black() {
    return QColor(0, 0, 0);
}
inline QColor clear() {
    return QColor(0, 0, 0, 0);
}
} // namespace SystemColor

} // namespace signet
