#pragma once

#include <memory>
#include <optional>
#include <QUrl>
#include <vector>

namespace signet {

// The browsers that are started by their own program rather than through the system's open.
enum class BrowserProgram { Chrome, Firefox };

// Hands addresses to the system's open operation or to a browser program. Only http and https
// addresses are handed on; the others are dropped.
class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;

    // The process-wide opener: the system's unless a test installed another.
    [[nodiscard]] static BrowserOpener& shared();
    // Test hook: nullptr restores the system's opener. Not thread safe.
    static void setSharedForTesting(std::shared_ptr<BrowserOpener> opener);

    [[nodiscard]] static bool isWebAddress(const QUrl& url);

    virtual void openWithSystem(const QUrl& url) = 0;
    [[nodiscard]] virtual bool isInstalled(BrowserProgram program) const = 0;
    // Starts the program with the address as its one argument, no shell; false when it could
    // not be started.
    virtual bool launch(BrowserProgram program, const QUrl& url) = 0;
};

// The system's: QDesktopServices with a GUI application, xdg-open otherwise; browser programs
// found on the PATH and started detached.
class SystemBrowserOpener final : public BrowserOpener {
public:
    void openWithSystem(const QUrl& url) override;
    [[nodiscard]] bool isInstalled(BrowserProgram program) const override;
    bool launch(BrowserProgram program, const QUrl& url) override;
};

// Records what would have been opened.
class FakeBrowserOpener final : public BrowserOpener {
public:
    struct Opened {
        std::optional<BrowserProgram> program; // absent: the system's open
        QUrl url;
    };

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
