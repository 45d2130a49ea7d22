#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace signet {

// One running application per user. The first start listens on a local socket in a folder only
// this user can reach; a later start hands its link (or an empty line, to raise the window) to it
// and exits. Both ends make sure the other runs as the same user. A socket left by a crashed run
// is removed.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // A handed-over line is at most this long, its newline included.
    static constexpr qsizetype kMaximumMessage = 4096;
    // Hand-overs served at once; later connections are closed until one of them ends.
    static constexpr int kMaximumConnections = 4;
    // How long a later start may take to send its line.
    static constexpr std::chrono::milliseconds kMessageDeadline{3000};

    // The socket that socketLocation gives for this process's environment, unless a path is given.
    explicit SingleInstance(std::optional<QString> socketPath = std::nullopt);
    ~SingleInstance() override;

    // Empty when there is no safe place for the socket: then nothing is handed over.
    [[nodiscard]] QString socketPath() const { return socketPath_; }

    // Where later starts meet: "signet-<user>.sock" in the runtime folder when it is a folder of
    // ours with mode 0700; otherwise in our own folder "signet-<uid>" of the temporary folder,
    // made with mode 0700 when missing and used only when it is ours alone. Empty when neither
    // is. The choice is logged.
    [[nodiscard]] static QString socketLocation(const QString& runtimeFolder, const QString& temporaryFolder);

    // The line that carries message (a link, or empty): its UTF-8 bytes and a newline. Absent
    // when the receiver would not take it back as exactly this text.
    [[nodiscard]] static std::optional<QByteArray> encodeMessage(const QString& message);
    // The message of one received line, byte for byte: empty, or a link that passes the link
    // check. Absent for anything else (no final newline, a second one, bytes that are not UTF-8,
    // too long a line).
    [[nodiscard]] static std::optional<QString> decodeMessage(QByteArrayView line);
    // Whether a later start may hand message over.
    [[nodiscard]] static bool canHandOver(const QString& message) {
        return encodeMessage(message).has_value();
    }

    // Hands message to a running instance of our user; false when none takes it (within the
    // time-out).
    [[nodiscard]] bool handOver(const QString& message, int timeoutMs = 2000) const;
    // Starts listening, removing a stale socket first. False when it cannot listen, also when
    // another instance already answers on the socket (one that started at the same moment).
    [[nodiscard]] bool listen();

    void setMessageDeadlineForTesting(std::chrono::milliseconds deadline) { messageDeadline_ = deadline; }

Q_SIGNALS:
    // A later start handed over a link.
    void linkReceived(const QString& link);
    // A later start without a link, or any hand-over: the window should come to the front.
    void raiseRequested();

private:
    void accept();
    void read(QLocalSocket* socket);

    QString socketPath_;
    std::chrono::milliseconds messageDeadline_ = kMessageDeadline;
    // Declared before the server, whose sockets count themselves out as they go.
    int connections_ = 0;
    bool refusing_ = false;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace signet
