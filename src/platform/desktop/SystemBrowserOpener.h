#pragma once

#include "platform/desktop/BrowserOpener.h"

namespace signet {

// The system's: QDesktopServices with a GUI application, xdg-open otherwise; browser programs
// found on the PATH and started detached.
class SystemBrowserOpener final : public BrowserOpener {
public:
    void openWithSystem(const QUrl& url) override;
    [[nodiscard]] bool isInstalled(BrowserProgram program) const override;
    bool launch(BrowserProgram program, const QUrl& url) override;
};

} // namespace signet
