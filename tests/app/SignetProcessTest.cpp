// The real signet program, started as the desktop starts it: a first start that stays, later
// starts that hand it a link or raise its window and exit. Runs in the test's keyring session with
// its own home, runtime folder and preferences.

#include "keeping/Client.h"
#include "platform/runtime/Resolver.h"
#include "protocol/CompositionRoot.h"
#include "protocol/SQRLWebserver.h"
#include "support/FixtureIdentity.h"

#include <memory>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace signet;

namespace {

constexpr int kStartTimeoutMs = 20000;
const QString firstLink = QStringLiteral("sqrl://example.com/cli.sqrl?nut=first-start-nut");
const QString secondLink = QStringLiteral("sqrl://example.com/cli.sqrl?nut=handed-over-nut");

bool portIsFree() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, SQRLWebserver::SQRL_HTTP_PORT);
}

// One signet process whose log is collected as it comes.
class Signet {
public:
    Signet(const QProcessEnvironment& environment, const QStringList& arguments) {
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

} // namespace

class SignetProcessTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void laterStartsReachTheRunningInstance();
    void crashedRunLeavesNoObstacle();

private:
    // A second start with these arguments: whether it ended with the given code without becoming
    // an application of its own.
    bool startLater(const QStringList& arguments, int expectedExit);
    QString socketPath() const {
        return QDir(dir_.filePath(QStringLiteral("runtime"))).filePath(QStringLiteral("signet-tester.sock"));
    }

    QTemporaryDir dir_;
    QProcessEnvironment environment_;
};

void SignetProcessTest::initTestCase() {
    registerServices(Resolver::mainContainer());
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
    QVERIFY(Client::shared().modifyInsecureStorage([](InsecureStorage& storage) {
        return storage.setIdentities({testing::FixtureIdentity::make().identity()});
    }));
}

void SignetProcessTest::cleanupTestCase() {
    (void)Client::shared().modifyInsecureStorage(
        [](InsecureStorage& storage) { return storage.setIdentities({}); });
}

bool SignetProcessTest::startLater(const QStringList& arguments, int expectedExit) {
    Signet later(environment_, arguments);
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

QTEST_GUILESS_MAIN(SignetProcessTest)
#include "SignetProcessTest.moc"
