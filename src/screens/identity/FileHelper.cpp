#include "screens/identity/FileHelper.h"

#include "platform/runtime/Logger.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace signet {

namespace {

const Logger& log() {
    static const Logger logger("FileHelper");
    return logger;
}

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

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

std::optional<QString> FileHelper::writeToDocuments(const QString& name, const QByteArray& data) {
    const std::optional<QString> directory = documentsDirectory();
    const QString path = QDir(directory.value_or(QString())).filePath(name);
    const QString address = QUrl::fromLocalFile(path).toString();
    log().info(QStringLiteral("Writing to ") + address);
    QSaveFile file(path);
    // The temporary file is made owner-only before the first byte of the identity reaches it.
    const bool written = directory && file.open(QIODevice::WriteOnly) && file.setPermissions(ownerOnly) &&
                         file.write(data) == data.size() && file.commit();
    if (!written) {
        file.cancelWriting();
        log().error(QStringLiteral("Failed Writing to ") + address);
        return std::nullopt;
    }
    return path;
}

std::optional<QString> FileHelper::writePDFToDocuments(const QString& name, const QByteArray& data) {
    return writeToDocuments(name, data);
}

} // namespace signet
