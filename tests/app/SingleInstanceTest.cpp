#include "app/SingleInstance.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace signet;

class SingleInstanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void linkReachesTheRunningInstance();
    void startWithoutLinkRaises();
    void nobodyListening();
    void staleSocketIsRemoved();
    void runningInstanceKeepsItsSocket();
    void overlongMessageIsDropped();

private:
    QString path() const { return dir->filePath(QStringLiteral("signet.sock")); }
    std::unique_ptr<QTemporaryDir> dir;
};

// The later start blocks in handOver while the running one answers from its event loop, as two
// processes would; here the later start runs on a thread of its own.
namespace {

bool handOverFromAnotherThread(const QString& socket, const QString& message) {
    bool handed = false;
    std::unique_ptr<QThread> thread(
        QThread::create([&] { handed = SingleInstance(socket).handOver(message); }));
    thread->start();
    while (!thread->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread->wait();
    return handed;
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
    QSignalSpy links(&running, &SingleInstance::linkReceived);
    QSignalSpy raises(&running, &SingleInstance::raiseRequested);
    QVERIFY(handOverFromAnotherThread(path(), QStringLiteral("sqrl://example.com/cli.sqrl?nut=abc")));
    QTRY_COMPARE(links.size(), 1);
    QCOMPARE(links.at(0).at(0).toString(), QStringLiteral("sqrl://example.com/cli.sqrl?nut=abc"));
    QCOMPARE(raises.size(), 1);
}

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
    QVERIFY(!SingleInstance(path()).handOver(QStringLiteral("sqrl://example.com/?nut=1"), 200));
}

void SingleInstanceTest::staleSocketIsRemoved() {
    // A crashed run leaves its socket file behind with nobody listening on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path());
    std::memcpy(address.sun_path, name.constData(), name.size());
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(path()));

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
    const QString tooLong =
        QStringLiteral("sqrl://example.com/?nut=") + QString(SingleInstance::kMaximumMessage, u'a');
    // The later start refuses to send it...
    QVERIFY(!handOverFromAnotherThread(path(), tooLong));
    // ...and the running one drops it when someone else does.
    QLocalSocket raw;
    raw.connectToServer(path());
    QVERIFY(raw.waitForConnected(1000));
    raw.write(tooLong.toUtf8() + '\n');
    QVERIFY(raw.waitForBytesWritten(1000));
    QTRY_COMPARE(raw.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(links.size(), 0);
    QCOMPARE(raises.size(), 0);
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
