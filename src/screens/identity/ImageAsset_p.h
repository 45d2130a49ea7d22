#pragma once

#include <QImage>
#include <QString>

namespace signet {

// The named image of the application's resources (":/images/<name>.png"); a null image when
// there is none.
[[nodiscard]] inline QImage imageAsset(const QString& name) {
    return QImage(QStringLiteral(":/images/%1.png").arg(name));
}

} // namespace signet
