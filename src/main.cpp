// Usage: signet [sqrl://link]
// A start while Signet runs hands its link to the running application and exits.

#include "app/AppDelegate.h"
#include "app/FirstPaintProbe.h"
#include "app/NoNetworkViewController.h"
#include "app/ShellServices.h"
#include "app/SingleInstance.h"
#include "platform/runtime/Resolver.h"
#include "screens/ScreenScenes.h"
#include "screens/tipjar/InAppPurchase.h"
#include "shared/LogCategories.h"
#include "uikit/Window.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    signet::registerApplicationServices(signet::Resolver::mainContainer());
    QApplication::setApplicationName(QStringLiteral("Signet"));
    QApplication::setDesktopFileName(QStringLiteral("signet"));
    const QStringList arguments = QApplication::arguments();
    const QString link = arguments.size() > 1 ? arguments.at(1) : QString();

    // A link that fails the link check is not handed over; the running window still comes up.
    const bool linkUsable = signet::SingleInstance::canHandOver(link);
    const QString message = linkUsable ? link : QString();
    signet::SingleInstance instance;
    // The second hand-over is for a start that took the socket between our first try and listen.
    if (instance.handOver(message) || (!instance.listen() && instance.handOver(message))) {
        if (linkUsable)
            return 0;
        signet::LogCategory::URLOpen().info(QStringLiteral("Invalid URL, Not Processing"));
        return 1;
    }

    signet::registerShellScenes();
    signet::registerScreenScenes();

    signet::AppDelegate delegate;
    delegate.setPaymentObserver(signet::InAppPurchase::shared());
    delegate.attach(application);
    delegate.attach(instance);
    delegate.didFinishLaunching();
    // The start-up benchmark's end mark.
    if (qEnvironmentVariableIsSet("SIGNET_EXIT_AFTER_FIRST_PAINT"))
        new signet::FirstPaintProbe(delegate.window());
    if (!link.isEmpty())
        QTimer::singleShot(0, &delegate, [&delegate, link] { delegate.openURL(link); });
    return QApplication::exec();
}
