#pragma once

#include "scanner/OcelotResultsDelegate.h"
#include "scanner/OcelotViewController.h"
#include "screens/signin/ScannedCodeRoute.h"

#include <optional>
#include <QByteArray>
#include <QString>
#include <vector>

namespace signet {

// The home screen: the scanner library's camera screen with the identity-administration and
// tip-jar buttons, deciding what a photographed code means. A code that carries an identity is
// imported, a code that carries a sqrl link starts a sign-in, everything else ends in a short
// message. It never dismisses itself: the root container replaces it.
class QRScannerViewController : public ocelot::OcelotViewController, public ocelot::OcelotResultsDelegate {
    Q_OBJECT
public:
    using ScannedCode = signet::ScannedCode;

    QRScannerViewController();
    ~QRScannerViewController() override;

    void didFindCodes(const std::optional<std::vector<ocelot::QRCodeWithBinaryDetail>>& codes) override;
    // The routing of one photo's codes; main thread.
    void handleCodes(const std::vector<ScannedCode>& codes);

    // The bar buttons' actions.
    void showSettingsVC();
    void showTipJarVC();

    // Once a code has started a login or an import, later results are ignored.
    [[nodiscard]] bool hasStartedTransition() const { return transitionStarted_; }

protected:
    void viewDidLoad() override;

private:
    void setupView();
    void styleNavigationBar();
    void addSettingsButton();
    void addTipJarButton();
    void layoutStackView();
    void importIdentity(const class S4Identity& identity);
    // From the code's text, checked as a link and passed on as decoded.
    void startLogin(const QString& linkText);
    void pushScene(const QString& scene);
    // Shows screen in 3 s, unless this scanner is no longer the shown screen by then.
    void showLater(std::shared_ptr<std::unique_ptr<ViewController>> screen, bool unlessTransitionStarted);
    [[nodiscard]] bool isShownScreen() const;

    bool transitionStarted_ = false;
};

} // namespace signet
