#pragma once

#include "uikit/ScreenReference.h"
#include <chrono>

#include <QString>

namespace signet {

class ViewController;

// A short message in a rounded dark box near the bottom of a screen; it fades in, stays and fades
// out by itself. Each toast runs on its own: a second one shows over the first.
class Toast {
public:
    static constexpr std::chrono::milliseconds fadeInDuration{500};
    static constexpr std::chrono::milliseconds holdDuration{1500};
    static constexpr std::chrono::milliseconds fadeOutDuration{500};
    // Distances of the box from the screen's edges and of the text from the box's.
    static constexpr int sideMargin = 65;
    static constexpr int bottomMargin = 75;
    static constexpr int textMargin = 15;

    // How long each phase of the toasts made from now on lasts; tests shorten it.
    struct Timing {
        std::chrono::milliseconds fadeIn = fadeInDuration;
        std::chrono::milliseconds hold = holdDuration;
        std::chrono::milliseconds fadeOut = fadeOutDuration;
    };
    [[nodiscard]] static Timing timing();
    static void setTiming(Timing timing);

    // From any thread; returns at once, the toast is made on the main thread. The caller must hold
    // the screen alive for the call itself; should the screen go away before the toast is made,
    // nothing is shown.
    static void show(const QString& message, ViewController* controller);
    // For a thread that cannot know whether the screen still lives: the reference, taken on the
    // main thread, makes the call safe however the screen and the call interleave.
    static void show(const QString& message, const ScreenReference& screen);
};

} // namespace signet
