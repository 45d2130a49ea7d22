#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

namespace signet {

// Backup files in the user's Documents folder. Each write goes to a temporary file that replaces
// the old one only once it is complete, readable and writable by the user alone; every outcome is
// logged under "FileHelper".
struct FileHelper {
    // The Documents folder, made when missing; absent when there is none to be had.
    [[nodiscard]] static std::optional<QString> documentsDirectory();
    [[nodiscard]] static QString documentsPath(const QString& name);

    // The written file's path, or absent when the write failed.
    [[nodiscard]] static std::optional<QString> writeToDocuments(const QString& name, const QByteArray& data);
    [[nodiscard]] static std::optional<QString> writePDFToDocuments(const QString& name,
                                                                    const QByteArray& data);
};

} // namespace signet
