/*
 * Declares the recording opener that tests use: each accepted open adds an Opened entry, and the
 * two flags decide what isInstalled reports and so whether launch succeeds.
 */
#pragma once

#include "platform/desktop/BrowserOpener.h"

#include <optional>
#include <vector>

namespace signet {

// Records what would have been opened.
class FakeBrowserOpener final : public BrowserOpener {
public:
    struct Opened {
        std::optional<BrowserProgram> program; // absent: the system's open
        QUrl url;
    };

    // Both default to installed; a test clears one to take the not-installed path, where launch
    // returns false and records nothing.
    bool chromeInstalled = true;
    bool firefoxInstalled = true;

    void openWithSystem(const QUrl& url) override;
    [[nodiscard]] bool isInstalled(BrowserProgram program) const override;
    bool launch(BrowserProgram program, const QUrl& url) override;

    [[nodiscard]] std::vector<Opened> opened() const;

private:
    std::vector<Opened> opened_;
};

} // namespace signet
