// The real signet program, started as the desktop starts it: a first start that stays, later
// starts that hand it a link or raise its window and exit. Runs in the test's keyring session with
// its own home, runtime folder and preferences.
//
// A login typed at the keyboard is run twice: once with the real program as the first instance,
// on an X server of the test's own, typed at through that server and read through the
// accessibility bus, trusting the test site's authority in a file-system view of its own; and once
// with this process as the first instance, wired as the program wires itself, so that the test can
// look at the screen's own objects. Either way the link comes from a later start of the real
// program.

#include "app/AppDelegate.h"
#include "app/NoNetworkViewController.h"
#include "app/ShellServices.h"
#include "app/SingleInstance.h"
#include "keeping/Client.h"
#include "platform/net/FakeReachabilityProvider.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/Resolver.h"
#include "protocol/AuthenticateModel.h"
#include "protocol/SQRLHTTPTransport.h"
#include "protocol/SQRLWebserver.h"
#include "screens/ScreenScenes.h"
#include "screens/signin/AuthenticateViewController.h"
#include "screens/signin/QRScannerViewController.h"
#include "screens/signin/SignInFixture.h"
#include "shared/LocalizedTexts.h"
#include "shared/Reachability.h"
#include "support/AccessibleScreen.h"
#include "support/FixtureIdentity.h"
#include "support/OtherUser.h"
#include "support/TestServices.h"
#include "support/TestSQRLSite.h"
#include "support/VirtualDisplay.h"
#include "uikit/Button.h"
#include "widgets/ZyProgressView.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <pwd.h>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace signet;
using testing::AccessibleScreen;
using testing::FixtureIdentity;
using testing::socketAddress;
using testing::TestSQRLSite;
using testing::VirtualDisplay;

namespace {

constexpr int kStartTimeoutMs = 20000;
const QString firstLink = QStringLiteral("sqrl://example.com/cli.sqrl?nut=first-start-nut");
const QString secondLink = QStringLiteral("sqrl://example.com/cli.sqrl?nut=handed-over-nut");

const QString password = QStringLiteral("correct horse battery staple");

bool portIsFree() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, SQRLWebserver::SQRL_HTTP_PORT);
}

// One signet process whose log is collected as it comes.
class Signet {
public:
    Signet(const QProcessEnvironment& environment, const QStringList& arguments,
           std::function<void()> childSetUp = {}) {
        if (childSetUp)
            process_.setChildProcessModifier(childSetUp);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process_, &QProcess::readyRead, &process_, [this] { log_ += process_.readAll(); });
        process_.start(QStringLiteral(SIGNET_BINARY), arguments);
    }
    ~Signet() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    QProcess& process() { return process_; }
    QString log() {
        log_ += process_.readAll();
        return QString::fromUtf8(log_);
    }
    int count(const QString& line) { return int(log().count(line)); }
    // Waits for the process to end; its exit code, or -1 when it did not end normally.
    int finish() {
        if (!process_.waitForFinished(kStartTimeoutMs) || process_.exitStatus() != QProcess::NormalExit)
            return -1;
        log();
        return process_.exitCode();
    }

private:
    QProcess process_;
    QByteArray log_;
};

// The descriptors a process holds, by what they lead to ("socket:[<inode>]" for a socket).
QList<QByteArray> descriptorsOf(qint64 pid) {
    QList<QByteArray> targets;
    const QByteArray folder = "/proc/" + QByteArray::number(pid) + "/fd";
    DIR* entries = ::opendir(folder.constData());
    if (!entries)
        return targets;
    while (const dirent* entry = ::readdir(entries)) {
        char target[256] = {};
        const QByteArray link = folder + '/' + entry->d_name;
        if (entry->d_name[0] != '.' && ::readlink(link.constData(), target, sizeof target - 1) > 0)
            targets.append(target);
    }
    ::closedir(entries);
    return targets;
}

// The sockets of a process that carry the address of a socket it listens on (outside the abstract
// namespace): the listening socket and each connection it has accepted and not yet closed.
int handOverSocketCount(qint64 pid) {
    const QList<QByteArray> held = descriptorsOf(pid);
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    constexpr quint32 kListening = 0x10000;
    QHash<QByteArray, QByteArray> pathOf;
    QSet<QByteArray> listened;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 8 || fields[7].startsWith('@'))
            continue;
        const QByteArray socket = "socket:[" + fields[6] + "]";
        pathOf.insert(socket, fields[7]);
        if ((fields[3].toUInt(nullptr, 16) & kListening) && held.contains(socket))
            listened.insert(fields[7]);
    }
    int count = 0;
    for (const QByteArray& target : held)
        count += listened.contains(pathOf.value(target));
    return count;
}

template <typename Screen> Screen* shownAs(const AppDelegate& app) {
    auto* root = qobject_cast<ZyRootViewController*>(app.window()->rootViewController());
    if (!root || !root->current() || root->current()->viewControllers().empty())
        return nullptr;
    return qobject_cast<Screen*>(root->current()->viewControllers().front());
}

// With the keyboard alone: the sign-in screen comes up with the focus on the password field; the
// person types into whatever holds the focus and presses Return.
void typePasswordAndReturn() {
    QWidget* focused = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((focused = QApplication::focusWidget()) &&
                                 focused->objectName() == QStringLiteral("passwordEntryField"),
                             kStartTimeoutMs);
    QTest::keyClicks(focused, password);
    QTest::keyClick(focused, Qt::Key_Return);
}

// A folder of trusted authorities in OpenSSL's hashed layout that holds the test site's alone.
bool writeTrustFolder(const QString& folder) {
    QFile authority(QDir(folder).filePath(QStringLiteral("signet-test-ca.pem")));
    return QDir().mkpath(folder) && authority.open(QIODevice::WriteOnly) &&
           authority.write(TestSQRLSite::trustedCACertificatePem()) > 0 && authority.flush() &&
           QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("rehash"), folder}) == 0;
}

// In a child about to become the program: a view of the file system of its own, in which the
// system's folder of trusted authorities is that folder. The view goes when the child ends.
bool trustOnly(const char* folder) {
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(folder, "/etc/ssl/certs", nullptr, MS_BIND, nullptr) == 0;
}

bool canTrustOnly(const char* folder) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(trustOnly(folder) ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The site made or knew the account and took both requests of the login, the first naming the link
// as the site wrote it, each signed and without a failure.
void verifySignedIn(const TestSQRLSite& site, const QString& idk, const QString& link) {
    QVERIFY(site.account(idk));
    const auto requests = site.requests();
    QCOMPARE(requests.size(), std::size_t(2));
    QCOMPARE(requests.front().serverText, link.toUtf8());
    for (const auto& request : requests) {
        QVERIFY(request.serverMatches && request.ids == TestSQRLSite::Check::Valid);
        QVERIFY(request.tif && (*request.tif & 0x0C0) == 0);
    }
}

} // namespace

class SignetProcessTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void laterStartsReachTheRunningInstance();
    void crashedRunLeavesNoObstacle();
    void withoutRuntimeFolder();
    void unfinishedHandOversAreBounded();
    void realProgramSignsInFromTheKeyboard();
    void handedOverLinkSignsInFromTheKeyboard();

private:
    // A second start with these arguments: whether it ended with the given code without becoming
    // an application of its own.
    bool startLater(const QStringList& arguments, int expectedExit,
                    const std::optional<QProcessEnvironment>& environment = std::nullopt);
    QString socketPath() const {
        return QDir(dir_.filePath(QStringLiteral("runtime"))).filePath(QStringLiteral("signet-tester.sock"));
    }

    QTemporaryDir dir_;
    QProcessEnvironment environment_;
    FixtureIdentity fixture_ = FixtureIdentity::make();
};

void SignetProcessTest::initTestCase() {
    registerApplicationServices(Resolver::mainContainer());
    registerShellScenes();
    registerScreenScenes();
    testing::useService<UserPresence>(std::make_shared<ScriptedUserPresence>(false));
    SQRLHTTPTransport::addTrustedCACertificatesForTesting(TestSQRLSite::trustedCACertificatePem());
    QVERIFY2(QFileInfo(QStringLiteral(SIGNET_BINARY)).isExecutable(), SIGNET_BINARY);
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run it in scripts/keyring-session");
    QVERIFY(dir_.isValid());
    for (const char* folder : {"home", "runtime", "config", "data", "cache"})
        QVERIFY(QDir(dir_.path()).mkpath(QLatin1String(folder)));
    QVERIFY(QFile::setPermissions(dir_.filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The session bus and its keyring stay; everything else the program keeps is ours.
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    environment_.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
    environment_.insert(QStringLiteral("XDG_CACHE_HOME"), dir_.filePath(QStringLiteral("cache")));
    environment_.insert(QStringLiteral("USER"), QStringLiteral("tester"));
    environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment_.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    // Links in the log as they are, so the test can tell which one was handled.
    environment_.insert(QStringLiteral("SIGNET_LOG_PRIVATE"), QStringLiteral("1"));
    environment_.remove(QStringLiteral("SIGNET_EXIT_AFTER_FIRST_PAINT"));

    // An identity in the keyring, so a link becomes a login that takes the loopback port.
    QVERIFY(Client::shared().modifyInsecureStorage([this](InsecureStorage& storage) {
        return storage.setIdentities({testing::passwordIdentity(fixture_, password)});
    }));
}

void SignetProcessTest::cleanupTestCase() {
    (void)Client::shared().modifyInsecureStorage(
        [](InsecureStorage& storage) { return storage.setIdentities({}); });
}

bool SignetProcessTest::startLater(const QStringList& arguments, int expectedExit,
                                   const std::optional<QProcessEnvironment>& environment) {
    Signet later(environment.value_or(environment_), arguments);
    const int exit = later.finish();
    if (exit == expectedExit && !later.log().contains(QStringLiteral("Choosing which VC to Open")))
        return true;
    qWarning().noquote() << "later start" << arguments << "ended with" << exit << later.log();
    return false;
}

void SignetProcessTest::laterStartsReachTheRunningInstance() {
    QVERIFY(portIsFree());
    Signet first(environment_, {firstLink});
    // Up once it listens and has handled its own link, which built a login.
    QTRY_VERIFY_WITH_TIMEOUT(first.log().contains(QStringLiteral("Opened URL: ") + firstLink),
                             kStartTimeoutMs);
    QVERIFY(QFileInfo::exists(socketPath()));
    QTRY_VERIFY(!portIsFree());
    QCOMPARE(first.count(QStringLiteral("Opening in response to a URL Open - Authenticate")), 1);

    // A link handed over: the running one ends the shown login, builds the new one on the same
    // port and raises its window.
    QVERIFY(startLater({secondLink}, 0));
    QTRY_VERIFY_WITH_TIMEOUT(first.log().contains(QStringLiteral("Opened URL: ") + secondLink),
                             kStartTimeoutMs);
    QCOMPARE(first.count(QStringLiteral("Opening in response to a URL Open - Authenticate")), 2);
    QCOMPARE(first.count(QStringLiteral("Window raised for a later start")), 1);
    QVERIFY(!portIsFree());

    // No link: only the window comes up.
    QVERIFY(startLater({}, 0));
    QTRY_COMPARE_WITH_TIMEOUT(first.count(QStringLiteral("Window raised for a later start")), 2,
                              kStartTimeoutMs);
    QCOMPARE(first.count(QStringLiteral("Opened URL: ")), 2);

    // Links that fail the link check, one of them longer than a message may be, are not handed
    // over; the window still comes up, and the start reports the failure.
    const QString tooLong = secondLink + QString(5000, u'a');
    for (const QString& bad : {QStringLiteral("https://example.com/?nut=abc"), tooLong}) {
        QVERIFY(startLater({bad}, 1));
        QVERIFY(first.process().state() == QProcess::Running);
    }
    QTRY_COMPARE_WITH_TIMEOUT(first.count(QStringLiteral("Window raised for a later start")), 4,
                              kStartTimeoutMs);
    QCOMPARE(first.count(QStringLiteral("Opened URL: ")), 2);
    QVERIFY(!first.log().contains(QStringLiteral("Invalid URL")));
    QVERIFY2(first.process().state() == QProcess::Running, qPrintable(first.log()));
}

void SignetProcessTest::crashedRunLeavesNoObstacle() {
    {
        Signet crashed(environment_, {});
        QTRY_VERIFY_WITH_TIMEOUT(crashed.log().contains(QStringLiteral("Choosing which VC to Open")),
                                 kStartTimeoutMs);
        QVERIFY(QFileInfo::exists(socketPath()));
        crashed.process().kill();
        QVERIFY(crashed.process().waitForFinished());
    }
    // Its socket is left behind, and the next start takes its place.
    QVERIFY(QFileInfo::exists(socketPath()));
    Signet next(environment_, {});
    QTRY_VERIFY_WITH_TIMEOUT(next.log().contains(QStringLiteral("Removing a stale socket")), kStartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(next.log().contains(QStringLiteral("Choosing which VC to Open")),
                             kStartTimeoutMs);
    QVERIFY(startLater({}, 0));
    QTRY_COMPARE_WITH_TIMEOUT(next.count(QStringLiteral("Window raised for a later start")), 1,
                              kStartTimeoutMs);
}

// Without XDG_RUNTIME_DIR later starts meet in a folder of our own in the temporary folder; a
// socket that another user put at a name we might have used gets nothing.
void SignetProcessTest::withoutRuntimeFolder() {
    QVERIFY(portIsFree());
    const QString temporary = dir_.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temporary));
    QCOMPARE(::chmod(QFile::encodeName(temporary).constData(), 01777), 0);
    QCOMPARE(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    QProcessEnvironment environment = environment_;
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), temporary);

    // Another user was first: the runtime folder Qt would fall back to is theirs, and they listen
    // at the socket name in the temporary folder itself.
    pid_t listener = -1;
    int stop[2] = {-1, -1};
    int heard[2] = {-1, -1};
    if (::geteuid() == 0) {
        const passwd* user = ::getpwuid(::geteuid());
        QVERIFY(user);
        const QByteArray qtRuntime = QFile::encodeName(
            QDir(temporary).filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name)));
        const sockaddr_un address =
            socketAddress(QDir(temporary).filePath(QStringLiteral("signet-tester.sock")));
        // Not inherited by the signet processes, which would keep the pipes open.
        QVERIFY(::pipe2(stop, O_CLOEXEC) == 0 && ::pipe2(heard, O_CLOEXEC) == 0);
        listener = testing::asNobody([&] {
            ::close(stop[1]);
            ::close(heard[0]);
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::mkdir(qtRuntime.constData(), 0700) != 0 ||
                ::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                ::listen(server, 4) != 0 || ::chmod(address.sun_path, 0777) != 0)
                return 101;
            (void)::write(heard[1], "r", 1);
            // Until the test is done, whatever arrives goes back to the test.
            pollfd waits[2] = {{server, POLLIN, 0}, {stop[0], POLLIN, 0}};
            while (::poll(waits, 2, 20000) > 0 && !(waits[1].revents & (POLLIN | POLLHUP))) {
                const int connection = ::accept(server, nullptr, nullptr);
                char buffer[512];
                for (ssize_t got; (got = ::read(connection, buffer, sizeof buffer)) > 0;)
                    (void)::write(heard[1], buffer, std::size_t(got));
                ::close(connection);
            }
            return 0;
        });
        ::close(stop[0]);
        ::close(heard[1]);
        char ready = 0;
        QCOMPARE(::read(heard[0], &ready, 1), ssize_t(1));
    }

    Signet first(environment, {firstLink});
    QTRY_VERIFY_WITH_TIMEOUT(first.log().contains(QStringLiteral("Opened URL: ") + firstLink),
                             kStartTimeoutMs);
    const QString folder = QDir(temporary).filePath(QStringLiteral("signet-") + QString::number(::geteuid()));
    QVERIFY(first.log().contains(QStringLiteral("Later starts meet in the private folder ") + folder));
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("signet-tester.sock"))));
    // A later start finds the first.
    QVERIFY(startLater({secondLink}, 0, environment));
    QTRY_VERIFY_WITH_TIMEOUT(first.log().contains(QStringLiteral("Opened URL: ") + secondLink),
                             kStartTimeoutMs);

    if (listener > 0) {
        ::close(stop[1]);
        int status = 0;
        QCOMPARE(::waitpid(listener, &status, 0), listener);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QByteArray received;
        char buffer[512];
        for (ssize_t got; (got = ::read(heard[0], buffer, sizeof buffer)) > 0;)
            received.append(buffer, got);
        ::close(heard[0]);
        QCOMPARE(received, QByteArray());
    }
}

// Connections that send part of a line and never finish: the running program, with the usual
// limit of 1024 descriptors, closes all but a few and keeps serving.
void SignetProcessTest::unfinishedHandOversAreBounded() {
    constexpr int kConnections = 2000;
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < kConnections + 100)
        QSKIP("this test opens more descriptors than the hard limit allows");
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, kConnections + 100);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limit), 0);

    Signet running(environment_, {}, [] {
        const rlimit desktop{1024, 1024};
        (void)::setrlimit(RLIMIT_NOFILE, &desktop);
    });
    QTRY_VERIFY_WITH_TIMEOUT(running.log().contains(QStringLiteral("Choosing which VC to Open")),
                             kStartTimeoutMs);
    const qint64 pid = running.process().processId();
    const int idle = int(descriptorsOf(pid).size());
    QCOMPARE(handOverSocketCount(pid), 1);

    const sockaddr_un address = socketAddress(socketPath());
    std::vector<int> clients;
    auto closeClients = qScopeGuard([&] {
        for (int client : clients)
            ::close(client);
    });
    int most = idle;
    int mostHandOvers = 1;
    const auto sample = [&] {
        most = std::max(most, int(descriptorsOf(pid).size()));
        mostHandOvers = std::max(mostHandOvers, handOverSocketCount(pid));
    };
    for (int i = 0; i < kConnections; ++i) {
        const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(client >= 0);
        clients.push_back(client);
        // A program that stops taking connections fails the test rather than blocking it.
        const timeval patience{5, 0};
        QCOMPARE(::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience), 0);
        QVERIFY2(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0,
                 qPrintable(QStringLiteral("connection %1: %2\n")
                                .arg(i)
                                .arg(QString::fromLocal8Bit(std::strerror(errno))) +
                            running.log()));
        (void)::send(client, "sqrl://example.com/?nut=", 24, MSG_NOSIGNAL);
        if (i % 50 == 0)
            sample();
    }
    // Every connection was taken: all but the few being served are closed already.
    const auto closedCount = [&] {
        int closed = 0;
        for (int client : clients) {
            pollfd wait{client, POLLIN, 0};
            closed += ::poll(&wait, 1, 0) == 1 && (wait.revents & (POLLIN | POLLHUP));
        }
        return closed;
    };
    QTRY_VERIFY_WITH_TIMEOUT(closedCount() >= kConnections - SingleInstance::kMaximumConnections,
                             kStartTimeoutMs);
    sample();
    qInfo("descriptors of the running program under %d unfinished hand-overs: %d before, at most %d; "
          "of them on the hand-over socket at most %d",
          kConnections, idle, most, mostHandOvers);
    QVERIFY2(running.process().state() == QProcess::Running, qPrintable(running.log()));
    // The listening socket, the connections being served and one taken to be closed: a few.
    QVERIFY(mostHandOvers <= 2 * SingleInstance::kMaximumConnections);

    closeClients.dismiss();
    for (int client : clients)
        ::close(client);
    QTRY_COMPARE_WITH_TIMEOUT(handOverSocketCount(pid), 1, kStartTimeoutMs);
    QVERIFY(startLater({}, 0));
    QTRY_COMPARE_WITH_TIMEOUT(running.count(QStringLiteral("Window raised for a later start")), 1,
                              kStartTimeoutMs);
}

// As a person does it: the program runs, a link is handed to it by a later start, the person types
// the password where the focus is and presses Return, the site signs them in, and the screen says
// so; Return on Done leads back.
void SignetProcessTest::realProgramSignsInFromTheKeyboard() {
    VirtualDisplay display;
    if (!display.isValid())
        QSKIP("needs Xvfb and xdotool");
    if (AccessibleScreen::busAddress().isEmpty())
        QSKIP("needs the session's accessibility bus (at-spi2-core)");
    const QString trust = dir_.filePath(QStringLiteral("trust"));
    QVERIFY(writeTrustFolder(trust));
    const QByteArray trustFolder = QFile::encodeName(trust);
    if (!canTrustOnly(trustFolder.constData()))
        QSKIP("needs a mount namespace of its own (root) to trust the test site");
    QVERIFY(portIsFree());

    TestSQRLSite site;
    QVERIFY(site.start());
    site.setScenario(TestSQRLSite::Scenario::NewUser);
    QProcessEnvironment environment = environment_;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    Signet first(environment, {}, [trustFolder] {
        if (!trustOnly(trustFolder.constData()))
            ::_exit(97);
    });
    QTRY_VERIFY_WITH_TIMEOUT(first.log().contains(QStringLiteral("Choosing which VC to Open")),
                             kStartTimeoutMs);
    const AccessibleScreen screen(first.process().processId());
    AccessibleScreen::Snapshot now;

    const QString idk =
        FixtureIdentity::sitePublicKey(fixture_.identityMasterKey, QStringLiteral("localhost"));
    for (const QString& status : {Texts::UnknownIdentityAtSite(), Texts::LoginComplete()}) {
        site.clearRequests();
        const QString link = site.issueLink(QStringLiteral("/sqrl"), {}, QStringLiteral("LocalHost"));
        QVERIFY(startLater({link}, 0));
        // The window the hand-over raised has the focus, and in it the password field.
        QTRY_VERIFY2_WITH_TIMEOUT(
            (now = screen.read()).focused() && now.focused()->role == AccessibleScreen::kRolePasswordText,
            qPrintable(now.describe() + QLatin1Char('\n') + first.log()), kStartTimeoutMs);
        // All of the screen fits the display, down to Cancel.
        if (status == Texts::UnknownIdentityAtSite()) {
            const auto cancel = now.shown(Texts::Cancel());
            QVERIFY(cancel);
            QString where;
            QDebug(&where) << cancel->extents;
            QVERIFY2(display.bounds().contains(cancel->extents), qPrintable(where));
        }
        QVERIFY(display.type(password));
        QVERIFY(display.key(QStringLiteral("Return")));

        QTRY_VERIFY2_WITH_TIMEOUT((now = screen.read()).shows(status) && now.shows(QStringLiteral("100%")),
                                  qPrintable(now.describe() + QLatin1Char('\n') + first.log()), 30000);
        verifySignedIn(site, idk, link);
        if (QTest::currentTestFailed())
            return;
        // The way back has the focus once the login has completed.
        QTRY_VERIFY2((now = screen.read()).focused() && now.focused()->name == Texts::Done(),
                     qPrintable(now.describe()));
    }
    QVERIFY(display.key(QStringLiteral("Return")));
    QTRY_VERIFY2_WITH_TIMEOUT(!(now = screen.read()).shows(Texts::Done()) &&
                                  !now.shows(Texts::LoginComplete()),
                              qPrintable(now.describe()), kStartTimeoutMs);
    // Back at the scanner, which says why it shows no picture.
    QVERIFY(now.shows(QStringLiteral("Unable to find capture device")));
    QVERIFY2(first.process().state() == QProcess::Running, qPrintable(first.log()));
}

void SignetProcessTest::handedOverLinkSignsInFromTheKeyboard() {
    TestSQRLSite site;
    QVERIFY(site.start());
    site.setScenario(TestSQRLSite::Scenario::NewUser);
    testing::LaterLaunchDefaults defaults;
    AppDelegate app([] { return Reachability::create(std::make_shared<FakeReachabilityProvider>(0x2)); });
    SingleInstance instance(socketPath());
    QVERIFY(instance.listen());
    app.attach(instance);
    app.didFinishLaunching();
    app.applicationDidBecomeActive();

    // A host with capitals: the site signs in only a first request that names its link as written.
    // First the site makes the account, then it knows the identity.
    const QString idk =
        FixtureIdentity::sitePublicKey(fixture_.identityMasterKey, QStringLiteral("localhost"));
    for (const QString& status : {Texts::UnknownIdentityAtSite(), Texts::LoginComplete()}) {
        site.clearRequests();
        const QString link = site.issueLink(QStringLiteral("/sqrl"), {}, QStringLiteral("LocalHost"));
        // This process answers the hand-over, so its events run while the later start waits.
        Signet later(environment_, {link});
        QTRY_VERIFY_WITH_TIMEOUT(later.process().state() == QProcess::NotRunning, kStartTimeoutMs);
        QCOMPARE(later.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.process().exitCode(), 0);
        QVERIFY(!later.log().contains(QStringLiteral("Choosing which VC to Open")));
        // The login of this link, by its nut.
        const QString nut = QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("nut"));
        AuthenticateViewController* signIn = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((signIn = shownAs<AuthenticateViewController>(app)) && signIn->model() &&
                                     QUrlQuery(signIn->model()->transactionStruct().nutPile.front().sqrlURL)
                                             .queryItemValue(QStringLiteral("nut")) == nut,
                                 kStartTimeoutMs);
        typePasswordAndReturn();
        if (QTest::currentTestFailed())
            return;

        QTRY_VERIFY_WITH_TIMEOUT(signIn->model()->state().kind() == TransactionState::Kind::Complete ||
                                     signIn->model()->state().kind() == TransactionState::Kind::Error,
                                 30000);
        QTRY_COMPARE(signIn->statusText(), status);
        verifySignedIn(site, idk, link);
        if (QTest::currentTestFailed())
            return;
        // The screen says so: a full ring, the status, and the way back.
        auto* ring = signIn->view()->findChild<ZyProgressView*>(QStringLiteral("progressIndicator"));
        QTRY_COMPARE(ring->percentageLabel()->text(), QStringLiteral("100%"));
        auto* done = signIn->view()->findChild<Button*>(QStringLiteral("statusMessageButton1"));
        QVERIFY(done->isVisible());
        QCOMPARE(done->title(ControlState::Normal), Texts::Done());
    }
    // The focus waits on Done: Return leads back to the scanner.
    QTRY_VERIFY(QApplication::focusWidget() &&
                QApplication::focusWidget()->objectName() == QStringLiteral("statusMessageButton1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(shownAs<QRScannerViewController>(app));
}

QTEST_MAIN(SignetProcessTest)
#include "SignetProcessTest.moc"
