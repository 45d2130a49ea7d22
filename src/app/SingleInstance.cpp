#include "app/SingleInstance.h"

#include "platform/runtime/Logger.h"
#include "protocol/URLComponents.h"

#include <cerrno>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace signet {

namespace {

// The running instance's answer once it has taken a line.
constexpr char kTaken = '\n';

const Logger& instanceLog() {
    static const Logger logger("SingleInstance");
    return logger;
}

bool answers(const QString& path) {
    QLocalSocket probe;
    probe.connectToServer(path);
    return probe.waitForConnected(500);
}

// A folder only we can reach: a directory itself (a link is not followed), ours, mode 0700.
bool isPrivateFolder(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 07777) == 0700;
}

// A folder in which nobody else can remove or replace what we made: ours or root's, and sticky
// when others may write to it.
bool keepsOurEntries(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    if (status.st_uid != ::geteuid() && status.st_uid != 0)
        return false;
    return (status.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (status.st_mode & S_ISVTX) != 0;
}

// Whether the other end of a connected local socket runs as our user.
bool peerIsOurUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           size == sizeof credentials && credentials.uid == ::geteuid();
}

void drop(QLocalSocket* socket) {
    socket->abort();
    socket->deleteLater();
}

} // namespace

SingleInstance::SingleInstance(std::optional<QString> socketPath)
    : socketPath_(socketPath ? *socketPath
                             : socketLocation(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath())) {}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
}

QString SingleInstance::socketLocation(const QString& runtimeFolder, const QString& temporaryFolder) {
    const QString name = QStringLiteral("signet-") + qEnvironmentVariable("USER", QStringLiteral("user")) +
                         QStringLiteral(".sock");
    if (!runtimeFolder.isEmpty()) {
        if (QDir::isAbsolutePath(runtimeFolder) && isPrivateFolder(runtimeFolder)) {
            instanceLog().info(QStringLiteral("Later starts meet in the runtime folder"));
            return QDir(runtimeFolder).filePath(name);
        }
        instanceLog().error(QStringLiteral("The runtime folder is not ours alone: ") + runtimeFolder);
    }
    // A name a later start can find; whoever made it first, only a folder of ours alone is used.
    const QString folder =
        QDir(temporaryFolder).filePath(QStringLiteral("signet-") + QString::number(::geteuid()));
    if (keepsOurEntries(temporaryFolder) &&
        (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST) &&
        isPrivateFolder(folder)) {
        instanceLog().info(QStringLiteral("Later starts meet in the private folder ") + folder);
        return QDir(folder).filePath(name);
    }
    instanceLog().error(QStringLiteral("No private folder for later starts at ") + folder +
                        QStringLiteral("; each start runs on its own"));
    return {};
}

std::optional<QByteArray> SingleInstance::encodeMessage(const QString& message) {
    QByteArray line = message.toUtf8();
    line.append('\n');
    const std::optional<QString> received = decodeMessage(line);
    if (!received || *received != message)
        return std::nullopt;
    return line;
}

std::optional<QString> SingleInstance::decodeMessage(QByteArrayView line) {
    if (line.size() > kMaximumMessage || !line.endsWith('\n'))
        return std::nullopt;
    const QByteArrayView body = line.chopped(1);
    if (body.contains('\n'))
        return std::nullopt;
    // Bytes that do not come back from the text unchanged (not UTF-8) would be a different link.
    QString text = QString::fromUtf8(body);
    if (text.toUtf8() != body)
        return std::nullopt;
    if (!text.isEmpty() && !sqrlURLComponents(text))
        return std::nullopt;
    return text;
}

bool SingleInstance::handOver(const QString& message, int timeoutMs) const {
    const std::optional<QByteArray> line = encodeMessage(message);
    if (!line || socketPath_.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Whoever listens receives the whole link, nut included.
    if (!peerIsOurUser(socket.socketDescriptor())) {
        instanceLog().error(QStringLiteral("Another user listens for later starts; nothing handed over"));
        return false;
    }
    socket.write(*line);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs))
        return false;
    char answer = 0;
    return socket.getChar(&answer) && answer == kTaken;
}

bool SingleInstance::listen() {
    if (socketPath_.isEmpty())
        return false;
    // Qt moves its new socket over any file of that name, a running instance's too: one that
    // answers belongs to a start that won the race for it and is left alone.
    if (answers(socketPath_)) {
        instanceLog().error(QStringLiteral("Another start already listens for later starts"));
        return false;
    }
    if (QFileInfo::exists(socketPath_)) {
        instanceLog().info(QStringLiteral("Removing a stale socket"));
        QLocalServer::removeServer(socketPath_);
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (server_->listen(socketPath_))
        return true;
    instanceLog().error(QStringLiteral("Cannot listen for later starts: ") + server_->errorString());
    server_.reset();
    return false;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Each connection holds a descriptor: a flood of them must not use up the process's.
        if (connections_ >= kMaximumConnections) {
            if (!refusing_)
                instanceLog().error(QStringLiteral("Too many later starts at once; closing the rest"));
            refusing_ = true;
            drop(socket);
            continue;
        }
        if (!peerIsOurUser(socket->socketDescriptor())) {
            instanceLog().error(QStringLiteral("A later start of another user was refused"));
            drop(socket);
            continue;
        }
        ++connections_;
        refusing_ = false;
        socket->setReadBufferSize(kMaximumMessage);
        connect(socket, &QObject::destroyed, this, [this] { --connections_; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        QTimer::singleShot(messageDeadline_, socket, [socket] {
            instanceLog().error(QStringLiteral("A later start did not finish its message in time"));
            drop(socket);
        });
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket* socket) {
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    // Buffer until the line is complete, but never more than one message.
    const QByteArray head = socket->peek(kMaximumMessage);
    const qsizetype end = head.indexOf('\n');
    if (end < 0) {
        if (head.size() >= kMaximumMessage) {
            instanceLog().error(QStringLiteral("A later start sent too long a message"));
            drop(socket);
        }
        return;
    }
    const std::optional<QString> message = decodeMessage(socket->read(end + 1));
    if (!message) {
        instanceLog().error(QStringLiteral("A later start sent a message that is not a link"));
        drop(socket);
        return;
    }
    socket->putChar(kTaken);
    socket->disconnectFromServer();
    Q_EMIT raiseRequested();
    if (!message->isEmpty())
        Q_EMIT linkReceived(*message);
}

} // namespace signet
