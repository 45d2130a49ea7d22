#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

namespace signet {

// Backup files in the user's Documents folder. Each write goes to a new temporary file beside the
// target, readable and writable by the user alone; only once every byte is written and on disk
// does it take the target's name, replacing whatever had that name (a link itself, never the file
// it leads to). A failed write leaves an earlier file as it was. Documents writes are logged under
// "FileHelper".
struct FileHelper {
    // One write's outcome: where the file now is, or the system's reason it is not there.
    struct Written {
        std::optional<QString> path;
        QString failure;
    };

    // The Documents folder, made when missing; absent when there is none to be had.
    [[nodiscard]] static std::optional<QString> documentsDirectory();
    [[nodiscard]] static QString documentsPath(const QString& name);

    [[nodiscard]] static Written writeToDocuments(const QString& name, const QByteArray& data);
    [[nodiscard]] static Written writePDFToDocuments(const QString& name, const QByteArray& data);
    // The same replacement for a file anywhere, unlogged.
    [[nodiscard]] static Written replaceFile(const QString& path, const QByteArray& data);
};

} // namespace signet
