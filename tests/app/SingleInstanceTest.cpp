/*
 * Tests a single-instance handover over a Unix local socket: a running instance listens, and a
 * later start sends it one line that holds either a link or nothing. The running instance answers
 * with linkReceived and raiseRequested. Before every test slot, init gives a fresh temporary
 * folder, and path names the socket inside it. handOver runs on a second thread while the main
 * thread pumps events, so the listener can answer as it would in another process. Other tests
 * check that decodeMessage, canHandOver and encodeMessage agree byte for byte, how socketLocation
 * picks a folder, and, as root, that neither end deals with a peer of another user.
 */
#include "app/SingleInstance.h"
#include "platform/runtime/Logger.h"
#include "support/OtherUser.h"

#include <algorithm>
#include <csignal>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace signet;
using testing::asNobody;
using testing::kNobody;
using testing::socketAddress;

namespace {

// The runtime folder, and the folder of our own in the temporary folder, as a test row finds them.
enum class Runtime { Unset, Ours, OpenToOthers, Link, Relative, OtherUsers };
enum class Meeting { Missing, Ours, OpenToOthers, Link, OtherUsers };
// What socketLocation should answer: a path in the runtime folder, a path in the private folder
// under the temporary folder, or an empty string.
enum class Expect { Runtime, Private, None };

} // namespace

// Registering the enums lets QTest data columns and QFETCH carry them as QVariant values.
Q_DECLARE_METATYPE(Runtime)
Q_DECLARE_METATYPE(Meeting)
Q_DECLARE_METATYPE(Expect)

class SingleInstanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every slot and every data row, so each gets an empty folder; replacing the
    // pointer destroys the previous QTemporaryDir, which removes its folder.
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void linkReachesTheRunningInstance();
    void startWithoutLinkRaises();
    void nobodyListening();
    void staleSocketIsRemoved();
    void runningInstanceKeepsItsSocket();
    void overlongMessageIsDropped();
    void messages_data();
    void messages();
    void connectionsAreBounded();
    void socketLocation_data();
    void socketLocation();
    void otherUsersGetNothing();

private:
    // A fixed name inside the per-slot folder, so a socket left by one slot never meets the next.
    QString path() const { return dir->filePath(QStringLiteral("signet.sock")); }
    std::unique_ptr<QTemporaryDir> dir;
};

// The later start blocks in handOver while the running one answers from its event loop, as two
// processes would; here the later start runs on a thread of its own.
namespace {

// handed is captured by reference and read only after the thread has ended. The loop pumps the
// main event loop in 10 ms slices so the running instance's server can accept and reply; without
// it the handing thread would wait on a listener that never runs.
bool handOverFromAnotherThread(const QString& socket, const QString& message) {
    bool handed = false;
    std::unique_ptr<QThread> thread(
        QThread::create([&] { handed = SingleInstance(socket).handOver(message); }));
    thread->start();
    while (!thread->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Joining before the unique_ptr destroys the thread; it also orders the thread's write to
    // handed before the read below.
    thread->wait();
    return handed;
}

// The exit code of a child, while the event loop runs for the listener in this process.
int exitCode(pid_t child) {
    int status = 0;
    QDeadlineTimer deadline(10000);
    // WNOHANG polls so the event loop keeps serving the listener in this process. After 10 s the
    // child is killed and reaped, and -1 is returned; a child ended by a signal also gives -1.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool setMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool giveToNobody(const QString& path) {
    return ::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
}

// lstat reports the mode of a link itself, not its target. The mask keeps the permission, setuid,
// setgid and sticky bits, and a missing path gives 0.
mode_t modeOf(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace

void SingleInstanceTest::linkReachesTheRunningInstance() {
    SingleInstance running(path());
    QVERIFY(running.listen());
    // Only this user may connect.
    const QFileInfo socket(path());
    QVERIFY(socket.exists());
    QCOMPARE(socket.permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    // The spies are attached before handOver so they record what the listener emits; QTRY_COMPARE
    // then spins the event loop until the line has been read.
    QSignalSpy links(&running, &SingleInstance::linkReceived);
    QSignalSpy raises(&running, &SingleInstance::raiseRequested);
    QVERIFY(handOverFromAnotherThread(path(), QStringLiteral("sqrl://example.com/cli.sqrl?nut=abc")));
    QTRY_COMPARE(links.size(), 1);
    QCOMPARE(links.at(0).at(0).toString(), QStringLiteral("sqrl://example.com/cli.sqrl?nut=abc"));
    // A link also raises the window: one raiseRequested comes with the linkReceived.
    QCOMPARE(raises.size(), 1);
}

// An empty message is a plain second start: it raises the window and carries no link.
void SingleInstanceTest::startWithoutLinkRaises() {
    SingleInstance running(path());
    QVERIFY(running.listen());
    QSignalSpy links(&running, &SingleInstance::linkReceived);
    QSignalSpy raises(&running, &SingleInstance::raiseRequested);
    QVERIFY(handOverFromAnotherThread(path(), QString()));
    QTRY_COMPARE(raises.size(), 1);
    QCOMPARE(links.size(), 0);
}

void SingleInstanceTest::nobodyListening() {
    // With no socket file at the path, handOver must report false within the 200 it is given.
    QVERIFY(!SingleInstance(path()).handOver(QStringLiteral("sqrl://example.com/?nut=1"), 200));
}

void SingleInstanceTest::staleSocketIsRemoved() {
    // A crashed run leaves its socket file behind with nobody listening on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    const sockaddr_un address = socketAddress(path());
    // bind creates the socket file; closing without listen leaves a path that refuses connections.
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(path()));

    // handOver to the stale path fails as if nobody listened. listen must still succeed, since
    // bind on an existing path would fail, and a later start must reach the new listener.
    QVERIFY(!SingleInstance(path()).handOver(QString(), 200));
    SingleInstance running(path());
    QVERIFY(running.listen());
    QSignalSpy raises(&running, &SingleInstance::raiseRequested);
    QVERIFY(handOverFromAnotherThread(path(), QString()));
    QTRY_COMPARE(raises.size(), 1);
}

void SingleInstanceTest::runningInstanceKeepsItsSocket() {
    // Two starts at once: both found nobody listening, one got the socket first.
    SingleInstance running(path());
    QVERIFY(running.listen());
    SingleInstance late(path());
    // A second listen on the same path must fail rather than take the path over, so handovers
    // still reach the first instance.
    QVERIFY(!late.listen());
    QSignalSpy raises(&running, &SingleInstance::raiseRequested);
    QVERIFY(handOverFromAnotherThread(path(), QString()));
    QTRY_COMPARE(raises.size(), 1);
}

void SingleInstanceTest::overlongMessageIsDropped() {
    SingleInstance running(path());
    QVERIFY(running.listen());
    QSignalSpy links(&running, &SingleInstance::linkReceived);
    QSignalSpy raises(&running, &SingleInstance::raiseRequested);
    // The link is longer than kMaximumMessage by the length of the prefix, whatever the limit is.
    const QString tooLong =
        QStringLiteral("sqrl://example.com/?nut=") + QString(SingleInstance::kMaximumMessage, u'a');
    // The later start refuses to send it...
    QVERIFY(!handOverFromAnotherThread(path(), tooLong));
    // ...and the running one drops it when someone else does.
    QLocalSocket raw;
    raw.connectToServer(path());
    QVERIFY(raw.waitForConnected(1000));
    // This raw client skips the sender's check. The connection closing with no signal emitted
    // shows that the receiving end enforces the limit too.
    raw.write(tooLong.toUtf8() + '\n');
    QVERIFY(raw.waitForBytesWritten(1000));
    QTRY_COMPARE(raw.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(links.size(), 0);
    QCOMPARE(raises.size(), 0);
}

// Each line holds the raw bytes a later start sends, trailing newline included, and taken tells
// whether decodeMessage must accept them.
void SingleInstanceTest::messages_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("taken");
    QTest::newRow("link") << QByteArray("sqrl://example.com/cli.sqrl?nut=abc\n") << true;
    QTest::newRow("empty: raise only") << QByteArray("\n") << true;
    // Characters that trimming would take off the end, and with them part of the nut.
    QTest::newRow("ends in U+2028") << QByteArray::fromHex("7371726c3a3f6e75743de280a80a") << true;
    QTest::newRow("ends in U+0085") << QByteArray("sqrl://example.com/?nut=abc\xc2\x85\n") << true;
    QTest::newRow("ends in U+00A0") << QByteArray("sqrl://example.com/?nut=abc\xc2\xa0\n") << true;
    QTest::newRow("ends in U+3000") << QByteArray("sqrl://example.com/?nut=abc\xe3\x80\x80\n") << true;
    // The rejected rows cover a missing or extra newline, bytes that are not valid UTF-8, overlong
    // UTF-8, a leading byte order mark, another scheme, no nut, and a line past kMaximumMessage.
    QTest::newRow("no newline") << QByteArray("sqrl://example.com/?nut=abc") << false;
    QTest::newRow("second line") << QByteArray("sqrl://example.com/?nut=a\nb\n") << false;
    QTest::newRow("not UTF-8") << QByteArray("sqrl://example.com/?nut=\xff\n") << false;
    QTest::newRow("overlong UTF-8") << QByteArray("sqrl://example.com/\xc0\xaf?nut=abc\n") << false;
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbfsqrl://example.com/?nut=abc\n") << false;
    QTest::newRow("not a link") << QByteArray("https://example.com/?nut=abc\n") << false;
    QTest::newRow("no nut") << QByteArray("sqrl://example.com/?x=abc\n") << false;
    QTest::newRow("too long") << "sqrl://example.com/?nut=" +
                                     QByteArray(SingleInstance::kMaximumMessage, 'a') + "\n"
                              << false;
}

// Both ends apply one rule, and what the later start checked is what the running one receives.
void SingleInstanceTest::messages() {
    QFETCH(QByteArray, line);
    QFETCH(bool, taken);
    const std::optional<QString> message = SingleInstance::decodeMessage(line);
    QCOMPARE(message.has_value(), taken);
    if (!taken)
        return;
    // For an accepted line, the sender's check must accept the decoded text, and encodeMessage
    // must rebuild exactly the original bytes. Otherwise trailing characters like those in the
    // rows above could be lost.
    QVERIFY(SingleInstance::canHandOver(*message));
    QCOMPARE(SingleInstance::encodeMessage(*message), std::optional(line));
    // An empty message carries no link for linkReceived, so those rows end after the round trip.
    if (message->isEmpty())
        return;
    SingleInstance running(path());
    QVERIFY(running.listen());
    QSignalSpy links(&running, &SingleInstance::linkReceived);
    QVERIFY(handOverFromAnotherThread(path(), *message));
    QTRY_COMPARE(links.size(), 1);
    // chopped(1) drops the newline; the delivered link must match the sent bytes exactly.
    QCOMPARE(links.at(0).at(0).toString().toUtf8(), line.chopped(1));
}

void SingleInstanceTest::connectionsAreBounded() {
    SingleInstance running(path());
    // One second lets the held clients time out within the five seconds that QTRY_COMPARE waits by
    // default.
    running.setMessageDeadlineForTesting(std::chrono::seconds(1));
    QVERIFY(running.listen());
    QSignalSpy raises(&running, &SingleInstance::raiseRequested);
    // Clients that send part of a line and wait.
    std::vector<std::unique_ptr<QLocalSocket>> held;
    // Each client writes a prefix with no newline, so the listener keeps it open, waiting for the
    // rest of the line.
    const auto connectPartly = [&] {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(path());
        if (socket->waitForConnected(1000)) {
            socket->write("sqrl://example.com/?nut=");
            socket->flush();
        }
        return socket;
    };
    // Exactly kMaximumConnections partial clients take every slot.
    for (int i = 0; i < SingleInstance::kMaximumConnections; ++i)
        held.push_back(connectPartly());
    // One more is closed at once, while the others still have time left...
    const auto extra = connectPartly();
    QTRY_COMPARE(extra->state(), QLocalSocket::UnconnectedState);
    // When the extra client is closed, the held ones are still connected, so it was refused for
    // the count and not for the deadline.
    for (const auto& socket : held)
        QCOMPARE(socket->state(), QLocalSocket::ConnectedState);
    // ...which runs out: then they are closed too, and a later start gets through.
    for (const auto& socket : held)
        QTRY_COMPARE(socket->state(), QLocalSocket::UnconnectedState);
    // Partial lines that run out of time emit nothing.
    QCOMPARE(raises.size(), 0);
    QVERIFY(handOverFromAnotherThread(path(), QString()));
    // No QTRY here: handOverFromAnotherThread pumps events until its thread ends, and the raise is
    // expected by then.
    QCOMPARE(raises.size(), 1);
}

// Only an existing 0700 runtime folder of ours is used as it is; every other runtime case falls
// back to the private folder. That fallback is refused when the folder already exists but belongs
// to another user, is open to others or is a link, or when the temporary folder lacks the sticky
// bit.
void SingleInstanceTest::socketLocation_data() {
    QTest::addColumn<Runtime>("runtime");
    QTest::addColumn<Meeting>("meeting");
    QTest::addColumn<bool>("stickyTemporary");
    QTest::addColumn<Expect>("expect");
    QTest::newRow("runtime folder of ours") << Runtime::Ours << Meeting::Missing << true << Expect::Runtime;
    QTest::newRow("runtime folder open to others")
        << Runtime::OpenToOthers << Meeting::Missing << true << Expect::Private;
    QTest::newRow("runtime folder is a link") << Runtime::Link << Meeting::Missing << true << Expect::Private;
    QTest::newRow("runtime folder not absolute")
        << Runtime::Relative << Meeting::Missing << true << Expect::Private;
    QTest::newRow("runtime folder of another user")
        << Runtime::OtherUsers << Meeting::Missing << true << Expect::Private;
    QTest::newRow("no runtime folder") << Runtime::Unset << Meeting::Missing << true << Expect::Private;
    QTest::newRow("a later start finds the folder")
        << Runtime::Unset << Meeting::Ours << true << Expect::Private;
    QTest::newRow("folder made first by another user")
        << Runtime::Unset << Meeting::OtherUsers << true << Expect::None;
    QTest::newRow("folder open to others") << Runtime::Unset << Meeting::OpenToOthers << true << Expect::None;
    QTest::newRow("folder is a link") << Runtime::Unset << Meeting::Link << true << Expect::None;
    QTest::newRow("temporary folder not sticky")
        << Runtime::Unset << Meeting::Missing << false << Expect::None;
}

void SingleInstanceTest::socketLocation() {
    QFETCH(Runtime, runtime);
    QFETCH(Meeting, meeting);
    QFETCH(bool, stickyTemporary);
    QFETCH(Expect, expect);
    if ((runtime == Runtime::OtherUsers || meeting == Meeting::OtherUsers) && ::geteuid() != 0)
        QSKIP("making a folder of another user takes root");
    const QString mine = dir->filePath(QStringLiteral("mine"));
    const QString runtimeFolder = dir->filePath(QStringLiteral("runtime"));
    const QString temporary = dir->filePath(QStringLiteral("tmp"));
    // The private folder is signet- followed by the effective user id; for uid 1000 it is
    // signet-1000.
    const QString folder = QDir(temporary).filePath(QStringLiteral("signet-") + QString::number(::geteuid()));
    QVERIFY(QDir().mkpath(mine) && setMode(mine, 0700));
    // 01777 is the usual sticky, world-writable mode of a shared temporary folder; 0777 drops the
    // sticky bit.
    QVERIFY(QDir().mkpath(temporary) && setMode(temporary, stickyTemporary ? 01777 : 0777));

    // given is what socketLocation receives as the runtime folder. Unset clears it, and Relative
    // replaces it with a relative name.
    QString given = runtimeFolder;
    switch (runtime) {
    case Runtime::Unset:
        given.clear();
        break;
    case Runtime::Ours:
        QVERIFY(QDir().mkpath(runtimeFolder) && setMode(runtimeFolder, 0700));
        break;
    case Runtime::OpenToOthers:
        QVERIFY(QDir().mkpath(runtimeFolder) && setMode(runtimeFolder, 0755));
        break;
    case Runtime::Link:
        // The link points at mine, a 0700 folder of ours, so only the fact that it is a link makes
        // it unacceptable.
        QVERIFY(QFile::link(mine, runtimeFolder));
        break;
    case Runtime::Relative:
        given = QStringLiteral("runtime");
        break;
    case Runtime::OtherUsers:
        QVERIFY(QDir().mkpath(runtimeFolder) && setMode(runtimeFolder, 0700) && giveToNobody(runtimeFolder));
        break;
    }
    switch (meeting) {
    case Meeting::Missing:
        break;
    case Meeting::Ours:
        QVERIFY(QDir().mkpath(folder) && setMode(folder, 0700));
        break;
    case Meeting::OpenToOthers:
        QVERIFY(QDir().mkpath(folder) && setMode(folder, 0755));
        break;
    case Meeting::Link:
        QVERIFY(QFile::link(mine, folder));
        break;
    case Meeting::OtherUsers:
        QVERIFY(QDir().mkpath(folder) && setMode(folder, 0700) && giveToNobody(folder));
        break;
    }

    LogCapture capture;
    const QString socket = SingleInstance::socketLocation(given, temporary);
    // The file name uses USER, or user when USER is unset; USER=build gives signet-build.sock.
    const QString name = QStringLiteral("signet-") + qEnvironmentVariable("USER", QStringLiteral("user")) +
                         QStringLiteral(".sock");
    switch (expect) {
    case Expect::Runtime:
        QCOMPARE(socket, QDir(runtimeFolder).filePath(name));
        QVERIFY(capture.contains(QStringLiteral("Later starts meet in the runtime folder")));
        // Picking the runtime folder must not create the private folder as a side effect.
        QVERIFY(!QFileInfo::exists(folder));
        break;
    case Expect::Private:
        QCOMPARE(socket, QDir(folder).filePath(name));
        QVERIFY(capture.contains(QStringLiteral("Later starts meet in the private folder ") + folder));
        // The private folder, whether made now or found, must end up with mode 0700.
        QCOMPARE(modeOf(folder), mode_t(0700));
        break;
    case Expect::None:
        QCOMPARE(socket, QString());
        QVERIFY(capture.contains(QStringLiteral("No private folder for later starts at ") + folder +
                                 QStringLiteral("; each start runs on its own")));
        // An empty socket path makes both handOver and listen fail, so each start runs alone.
        QVERIFY(!SingleInstance(socket).handOver(QString()));
        QVERIFY(!SingleInstance(socket).listen());
        break;
    }
}

// Each end checks that the other runs as our user; here the folder lets the other user reach the
// socket, as a mistaken path would.
void SingleInstanceTest::otherUsersGetNothing() {
    if (::geteuid() != 0)
        QSKIP("acting as another user takes root");
    // 0777 on the per-slot folder lets the other user reach both socket files inside it.
    QVERIFY(setMode(dir->path(), 0777));
    const QString link = QStringLiteral("sqrl://example.com/cli.sqrl?nut=secret-nut");

    // A socket of another user gets no byte of the link.
    const QString foreign = dir->filePath(QStringLiteral("foreign.sock"));
    const sockaddr_un foreignAddress = socketAddress(foreign);
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    // The listener binds, opens its socket file to everyone, and reports ready through the pipe.
    // It returns 101 if setup fails, 0 if the connection brings no bytes, and 1 otherwise.
    const pid_t listener = asNobody([&] {
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(server, reinterpret_cast<const sockaddr*>(&foreignAddress), sizeof foreignAddress) != 0 ||
            ::listen(server, 4) != 0 || ::chmod(foreignAddress.sun_path, 0777) != 0)
            return 101;
        (void)::write(ready[1], "r", 1);
        const int connection = ::accept(server, nullptr, nullptr);
        char buffer[256];
        ssize_t total = 0;
        for (ssize_t got; (got = ::read(connection, buffer, sizeof buffer)) > 0;)
            total += got;
        return total == 0 ? 0 : 1;
    });
    ::close(ready[1]);
    char signal = 0;
    QCOMPARE(::read(ready[0], &signal, 1), ssize_t(1));
    ::close(ready[0]);
    LogCapture capture;
    // handOver must notice that the peer runs as another user and send nothing, so the child reads
    // end of file and returns 0.
    QVERIFY(!SingleInstance(foreign).handOver(link));
    QVERIFY(capture.contains(QStringLiteral("Another user listens for later starts; nothing handed over")));
    QCOMPARE(exitCode(listener), 0);

    // A later start of another user is not heard.
    SingleInstance running(path());
    QVERIFY(running.listen());
    // 0777 on our own socket lets the other user connect, so only the listener's peer check keeps
    // it out.
    QVERIFY(setMode(path(), 0777));
    QSignalSpy raises(&running, &SingleInstance::raiseRequested);
    const sockaddr_un ownAddress = socketAddress(path());
    const QByteArray line = link.toUtf8() + '\n';
    // The sender returns 0 only if the listener closes without sending a byte. MSG_NOSIGNAL keeps
    // a closed connection from killing the child with SIGPIPE.
    const pid_t sender = asNobody([&] {
        const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(client, reinterpret_cast<const sockaddr*>(&ownAddress), sizeof ownAddress) != 0)
            return 102;
        (void)::send(client, line.constData(), std::size_t(line.size()), MSG_NOSIGNAL);
        char answer = 0;
        return ::read(client, &answer, 1) == 1 ? 1 : 0;
    });
    QCOMPARE(exitCode(sender), 0);
    QVERIFY(capture.contains(QStringLiteral("A later start of another user was refused")));
    // The refused peer's line must not raise the window.
    QCOMPARE(raises.size(), 0);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, so the processEvents calls in the helpers have an
// event loop to run.
QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
