#pragma once

#include <QString>

namespace signet {

// The progress screen's model record.
struct ProgressModel {
    int acounter = 1;
    QString aTextString = QStringLiteral("Progress");
};

// Holds the progress screen's model.
class ProgressViewModel {
public:
    ProgressModel model;
};

// Posted (no object) when the progress screen's model changes.
inline constexpr char progressModelUpdatedNotification[] = "ProgressModel.updated";

} // namespace signet
