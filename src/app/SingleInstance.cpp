#include "app/SingleInstance.h"

#include "platform/runtime/Logger.h"
#include "protocol/URLComponents.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace signet {

namespace {

const Logger& instanceLog() {
    static const Logger logger("SingleInstance");
    return logger;
}

bool answers(const QString& path) {
    QLocalSocket probe;
    probe.connectToServer(path);
    return probe.waitForConnected(500);
}

QString defaultSocketPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QString user = qEnvironmentVariable("USER", QStringLiteral("user"));
    return QDir(folder).filePath(QStringLiteral("signet-") + user + QStringLiteral(".sock"));
}

} // namespace

SingleInstance::SingleInstance(std::optional<QString> socketPath)
    : socketPath_(socketPath.value_or(defaultSocketPath())) {}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
}

bool SingleInstance::canHandOver(const QString& message) {
    return message.isEmpty() ||
           (message.toUtf8().size() < kMaximumMessage && sqrlURLComponents(message).has_value());
}

bool SingleInstance::handOver(const QString& message, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray line = message.toUtf8();
    line.replace('\n', ' ');
    line.append('\n');
    if (line.size() > kMaximumMessage)
        return false;
    socket.write(line);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running instance closes the connection once it has taken the line.
    socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen() {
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
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        // Buffer until the line is complete, but never more than one message.
        if (socket->bytesAvailable() >= kMaximumMessage) {
            instanceLog().error(QStringLiteral("A later start sent too long a message"));
            socket->disconnectFromServer();
        }
        return;
    }
    const QByteArray line = socket->readLine(kMaximumMessage + 1);
    socket->disconnectFromServer();
    if (!line.endsWith('\n')) {
        instanceLog().error(QStringLiteral("A later start sent too long a message"));
        return;
    }
    const QString message = QString::fromUtf8(line).trimmed();
    Q_EMIT raiseRequested();
    if (!message.isEmpty())
        Q_EMIT linkReceived(message);
}

} // namespace signet
