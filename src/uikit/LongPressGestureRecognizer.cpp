/*
 * Turns press, move and release into a long-press gesture. A press starts a single-shot timer. The
 * gesture begins at the press point only if that timer fires before the pointer strays more than
 * the slop. After that, moves report Changed and the release reports Ended. Every release then
 * returns the state to Possible.
 */
#include "uikit/LongPressGestureRecognizer.h"

namespace signet {

namespace {
constexpr int kDefaultDurationMs = 500;
// Manhattan distance in pixels a press may drift before the timer fires; e.g. a move of (6, 5)
// from the start measures 11 and fails the gesture.
constexpr int kSlop = 10;
} // namespace

LongPressGestureRecognizer::LongPressGestureRecognizer(QWidget* view)
    : GestureRecognizer(view) {
    timer_.setSingleShot(true);
    timer_.setInterval(kDefaultDurationMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        began_ = true;
        // Began is reported at the press point, not wherever the pointer has drifted within the
        // slop.
        setLocation(start_);
        setState(GestureRecognizerState::Began);
    });
}

void LongPressGestureRecognizer::pressed(QPoint position) {
    start_ = position;
    began_ = false;
    timer_.start();
}

void LongPressGestureRecognizer::moved(QPoint position) {
    if (began_) {
        setLocation(position);
        setState(GestureRecognizerState::Changed);
    } else if ((position - start_).manhattanLength() > kSlop) {
        timer_.stop();
        setState(GestureRecognizerState::Failed);
    }
}

void LongPressGestureRecognizer::released(QPoint position) {
    timer_.stop();
    if (began_) {
        began_ = false;
        setLocation(position);
        setState(GestureRecognizerState::Ended);
    }
    // Reset after every release, whether the press began, failed or was too short, so the next
    // press starts from Possible.
    setState(GestureRecognizerState::Possible);
}

} // namespace signet
