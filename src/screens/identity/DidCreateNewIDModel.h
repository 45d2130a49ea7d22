/*
 * Holds the done screen's three texts, each defaulted from the shared localized texts, and a view
 * model that owns them and hands out references to them.
 */
#pragma once

#include "shared/LocalizedTexts.h"

#include <QString>

namespace signet {

// The done screen's three texts.
struct DidCreateNewIDModel {
    QString sqlrTestSiteButtonTitle = Texts::VisitSQRLSiteToTest();
    QString doneButtonTitle = Texts::Done();
    QString newIDConfirmedLabelText = Texts::YouAreDone();
};

// Offers the model's texts to the view.
class DidCreateNewIDViewModel {
public:
    // Takes the model by value and moves it in, so callers may pass either a temporary or a copy.
    explicit DidCreateNewIDViewModel(DidCreateNewIDModel model)
        : model(std::move(model)) {}

    // The returned references point into model and stay valid only as long as this view model
    // lives.
    [[nodiscard]] const QString& sqlrTestSiteButtonTitle() const { return model.sqlrTestSiteButtonTitle; }
    [[nodiscard]] const QString& doneButtonTitle() const { return model.doneButtonTitle; }
    [[nodiscard]] const QString& newIDConfirmedLabelText() const { return model.newIDConfirmedLabelText; }

    DidCreateNewIDModel model;
};

} // namespace signet
