#pragma once

#include "screens/identity/NewRescueCodeModel.h"

#include <QString>

namespace signet {

// Shared by the rescue-code screen and its view; everything the view shows comes from the model.
class NewRescueCodeViewModel {
public:
    inline static const QString kUpdated = QStringLiteral("RescueCodeModel.updated");

    explicit NewRescueCodeViewModel(NewRescueCodeModel model)
        : model(std::move(model)) {}
    ~NewRescueCodeViewModel();

    NewRescueCodeModel model;
};

} // namespace signet
