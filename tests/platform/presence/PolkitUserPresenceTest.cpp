/*
 * Tests PolkitUserPresence against a real polkitd attached to a private system-bus daemon that the
 * test starts in a temporary directory, so the host's system bus and agents play no part.
 * initTestCase writes a permissive bus configuration, starts dbus-daemon and reads its address. It
 * then starts polkitd with DBUS_SYSTEM_BUS_ADDRESS pointing there and waits for polkitd to own its
 * name. When either binary is missing, or polkitd cannot keep running, the whole case is skipped.
 * Each test builds a presence object from an action id and a bus address, and cleanupTestCase
 * stops both processes.
 */
#include "platform/presence/PolkitUserPresence.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <unistd.h>

using namespace signet;

namespace {

// Checked for existence in initTestCase before it is started.
constexpr auto polkitd = "/usr/lib/polkit-1/polkitd";
// An action every polkit installation carries, so the test does not rely on ours being installed.
constexpr auto installedAction = "org.freedesktop.policykit.exec";

// A bus that lets everyone talk to everyone; %1 is the socket directory.
QString busConfig() {
    // %1 is filled in before the file is written; type system makes the daemon act as a system
    // bus, and EXTERNAL lets clients authenticate by their socket credentials.
    return QStringLiteral(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
        "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>system</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
        "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
        "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
        "</policy></busconfig>\n");
}

} // namespace

// Runs a real polkit authority on a private system bus that the test starts itself.
class PolkitUserPresenceTest : public QObject {
    Q_OBJECT

private:
    // Holds the bus configuration and the bus socket.
    QTemporaryDir dir_;
    QProcess bus_;
    QProcess authority_;
    // The address dbus-daemon prints on startup; every presence object and the watcher connect to
    // it.
    QString address_;

    // Waits until the authority owns its name on the bus, or has ended without doing so.
    bool authorityRegistered() {
        const QString service = QStringLiteral("org.freedesktop.PolicyKit1");
        bool registered = false;
        {
            // A named private connection; the inner block destroys the watcher and loop before
            // disconnectFromBus drops the name.
            auto bus = QDBusConnection::connectToBus(address_, QStringLiteral("watcher"));
            QDBusServiceWatcher watcher(service, bus, QDBusServiceWatcher::WatchForRegistration);
            QEventLoop loop;
            connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
            // Quitting when polkitd exits means a failing authority does not cost the full 10 s
            // wait.
            connect(&authority_, &QProcess::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            // Asked only once the watcher listens, so a registration in between is not missed.
            registered = bus.interface()->isServiceRegistered(service).value();
            if (!registered && authority_.state() == QProcess::Running) {
                loop.exec();
                // Checked again because the loop also ends on process exit or timeout, not only on
                // registration.
                registered = bus.interface()->isServiceRegistered(service).value();
            }
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
        return registered;
    }

private Q_SLOTS:
    void initTestCase() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !QFile::exists(QString::fromLatin1(polkitd))) {
            QSKIP("dbus-daemon or polkitd is not installed");
        }
        // polkitd drops to its own user, which must reach the socket.
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                               QFileDevice::ExeGroup);
        QFile config(dir_.filePath(QStringLiteral("bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(busConfig().arg(dir_.path()).toUtf8());
        config.close();
        // --nofork keeps the daemon as the child QProcess can stop, and --print-address makes its
        // first output line the bus address.
        bus_.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                            QStringLiteral("--print-address")});
        QVERIFY(bus_.waitForReadyRead(5000));
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        QVERIFY(!address_.isEmpty());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // polkitd finds the private bus through this variable instead of the host's system bus.
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
        authority_.setProcessEnvironment(environment);
        authority_.start(QString::fromLatin1(polkitd), {QStringLiteral("--no-debug")});
        QVERIFY(authority_.waitForStarted(5000));
        const bool registered = authorityRegistered();
        // Not registered while still running means the wait timed out, which fails below; not
        // running means polkitd could not start here, which skips.
        if (!registered && authority_.state() != QProcess::Running) {
            // polkitd changes to its own user, which only root may do.
            QSKIP("polkitd cannot run in this session");
        }
        QVERIFY(registered);
    }

    void cleanupTestCase() {
        // Stops the authority before the bus it is connected to, waiting up to 5 s for each.
        for (QProcess* process : {&authority_, &bus_}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                process->waitForFinished(5000);
            }
        }
    }

    void installedActionIsAvailable() {
        PolkitUserPresence presence(QString::fromLatin1(installedAction), address_);
        QVERIFY(presence.isAvailable());
        // An available action reports TouchID as its biometry type.
        QCOMPARE(presence.biometryType(), BiometryType::TouchID);
        const PresenceAnswer answer =
            presence.requestPresence(QStringLiteral("Authenticate to use identity test"));
        // The authority always admits root; anyone else has no agent here to answer with.
        if (geteuid() == 0) {
            QCOMPARE(answer, PresenceAnswer::Granted);
        } else {
            // With no agent to answer, a refusal and a cancellation are both accepted.
            QVERIFY(answer == PresenceAnswer::Refused || answer == PresenceAnswer::Cancelled);
        }
    }

    void ourActionOnceSetUpInstalledIt() {
        // Runs only when the policy file has been installed; any answer but Unavailable shows the
        // action is known to polkit.
        if (!QFile::exists(QStringLiteral("/usr/share/polkit-1/actions/com.brackenmoor.signet1.policy"))) {
            QSKIP("scripts/setup has not installed the action");
        }
        PolkitUserPresence presence(QString::fromLatin1(PolkitUserPresence::defaultActionId), address_);
        QVERIFY(presence.isAvailable());
        QVERIFY(presence.requestPresence(QStringLiteral("Authenticate to use identity test")) !=
                PresenceAnswer::Unavailable);
    }

    void unknownActionIsUnavailable() {
        // The authority does not know this action, so presence is unavailable, biometry is None
        // and a request returns Unavailable.
        PolkitUserPresence presence(QStringLiteral("com.brackenmoor.signet1.no-such-action"), address_);
        QVERIFY(!presence.isAvailable());
        QCOMPARE(presence.biometryType(), BiometryType::None);
        QCOMPARE(presence.requestPresence(QStringLiteral("p")), PresenceAnswer::Unavailable);
    }

    void busWithoutAuthorityIsUnavailable() {
        // No socket exists at this path in the temporary directory, so the connection fails and
        // presence is unavailable.
        PolkitUserPresence presence(QString::fromLatin1(installedAction),
                                    QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("no-bus")));
        QVERIFY(!presence.isAvailable());
        QCOMPARE(presence.requestPresence(QStringLiteral("p")), PresenceAnswer::Unavailable);
    }
};

QTEST_GUILESS_MAIN(PolkitUserPresenceTest)
#include "PolkitUserPresenceTest.moc"
