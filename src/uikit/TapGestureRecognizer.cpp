/*
 * Recognizes a tap. pressed() records the start point and starts the clock, moved() marks failure
 * once the pointer strays, and released() either ends the gesture or fails it.
 */
#include "uikit/TapGestureRecognizer.h"

namespace signet {

namespace {
// Distances are Manhattan lengths: a release 6 right and 5 down from the press gives 11 and fails
// the tap.
constexpr int kSlop = 10;
constexpr qint64 kMaximumMs = 750;
} // namespace

TapGestureRecognizer::TapGestureRecognizer(QWidget* view)
    : GestureRecognizer(view) {}

void TapGestureRecognizer::pressed(QPoint position) {
    start_ = position;
    failed_ = false;
    clock_.start();
}

void TapGestureRecognizer::moved(QPoint position) {
    if ((position - start_).manhattanLength() > kSlop)
        failed_ = true;
}

void TapGestureRecognizer::released(QPoint position) {
    if (failed_ || (position - start_).manhattanLength() > kSlop || clock_.elapsed() > kMaximumMs) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    setLocation(position);
    // Ended is reported and the state goes straight back to Possible, so the next press can be
    // recognized.
    setState(GestureRecognizerState::Ended);
    setState(GestureRecognizerState::Possible);
}

} // namespace signet
