#include "screens/identity/FileHelper.h"

#include "platform/runtime/Bundle.h"
#include "platform/runtime/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace signet {

namespace {

const Logger& log() {
    static const Logger logger("FileHelper");
    return logger;
}

// A new file beside the target that takes the target's name once it is complete, and is removed
// otherwise. Each step reports its own error: a buffered or delayed failure (a full disk) shows
// at the write, the sync or the close, and must never reach the rename.
class ReplacementFile {
public:
    explicit ReplacementFile(const QString& target)
        : target_(QFile::encodeName(target)) {
        const QFileInfo info(target);
        folder_ = QFile::encodeName(info.path());
        path_ = QFile::encodeName(info.path() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
        // Made exclusively, so nothing put there beforehand is written through, with mode 0600
        // before the first byte of the identity reaches it.
        fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
        failure_ = fd_ < 0 ? errno : 0;
        made_ = fd_ >= 0;
    }
    ~ReplacementFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (made_ && !committed_)
            ::unlink(path_.constData());
    }
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The errno of the first failed step; 0 once the data is on disk under the target's name.
    [[nodiscard]] int commit(const QByteArray& data) {
        if (fd_ < 0)
            return failure_;
        if (const int failed = writeAll(data))
            return failed;
        if (::fsync(fd_) != 0)
            return errno;
        if (::close(std::exchange(fd_, -1)) != 0)
            return errno;
        // rename replaces a link at the target's name, not the file it leads to.
        if (::rename(path_.constData(), target_.constData()) != 0)
            return errno;
        committed_ = true;
        syncFolder();
        return 0;
    }

private:
    [[nodiscard]] int writeAll(const QByteArray& data) const {
        const char* next = data.constData();
        qsizetype left = data.size();
        while (left > 0) {
            const ssize_t written = ::write(fd_, next, static_cast<std::size_t>(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return errno;
            if (written == 0)
                return ENOSPC;
            next += written;
            left -= written;
        }
        return 0;
    }

    // The new name survives a crash only once the folder is on disk too; should this fail, a
    // crash leaves the earlier file, which is no worse than before the write.
    void syncFolder() const {
        const int fd = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        (void)::fsync(fd);
        ::close(fd);
    }

    QByteArray target_;
    QByteArray folder_;
    QByteArray path_;
    int fd_ = -1;
    int failure_ = 0;
    bool made_ = false;
    bool committed_ = false;
};

} // namespace

std::optional<QString> FileHelper::documentsDirectory() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty() || !QDir().mkpath(path))
        return std::nullopt;
    return path;
}

QString FileHelper::documentsPath(const QString& name) {
    return QDir(documentsDirectory().value_or(QString())).filePath(name);
}

FileHelper::Written FileHelper::replaceFile(const QString& path, const QByteArray& data) {
    ReplacementFile file(path);
    if (const int failed = file.commit(data))
        return {std::nullopt, qt_error_string(failed)};
    return {path, QString()};
}

FileHelper::Written FileHelper::writeToDocuments(const QString& name, const QByteArray& data) {
    const std::optional<QString> directory = documentsDirectory();
    const QString path = QDir(directory.value_or(QString())).filePath(name);
    const QString address = QUrl::fromLocalFile(path).toString();
    log().info(QStringLiteral("Writing to ") + address);
    const Written written =
        directory ? replaceFile(path, data)
                  : Written{std::nullopt,
                            Bundle::main().localizedString(QStringLiteral("There is no Documents folder"))};
    if (!written.path)
        log().error(QStringLiteral("Failed Writing to ") + address);
    return written;
}

FileHelper::Written FileHelper::writePDFToDocuments(const QString& name, const QByteArray& data) {
    return writeToDocuments(name, data);
}

} // namespace signet
