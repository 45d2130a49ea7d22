#pragma once

#include <memory>
#include <optional>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace signet {

// One running application per user. The first start listens on a local socket in the user's
// runtime folder (user-only access); a later start hands its link (or an empty line, to raise the
// window) to it and exits. A socket left by a crashed run is removed.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // A handed-over line is at most this long, its newline included.
    static constexpr qsizetype kMaximumMessage = 4096;

    // The socket "signet-<user>.sock" in the user's runtime folder, unless a path is given.
    explicit SingleInstance(std::optional<QString> socketPath = std::nullopt);
    ~SingleInstance() override;

    [[nodiscard]] QString socketPath() const { return socketPath_; }

    // True for an empty message and for a link that passes the link check and fits in one message:
    // what a later start may hand over.
    [[nodiscard]] static bool canHandOver(const QString& message);

    // Hands message to a running instance; false when none answers (within the time-out). The
    // message is one line: a link, or empty.
    [[nodiscard]] bool handOver(const QString& message, int timeoutMs = 2000) const;
    // Starts listening, removing a stale socket first. False when it cannot listen, also when
    // another instance already answers on the socket (one that started at the same moment).
    [[nodiscard]] bool listen();

Q_SIGNALS:
    // A later start handed over a link.
    void linkReceived(const QString& link);
    // A later start without a link, or any hand-over: the window should come to the front.
    void raiseRequested();

private:
    void accept();
    void read(QLocalSocket* socket);

    QString socketPath_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace signet
