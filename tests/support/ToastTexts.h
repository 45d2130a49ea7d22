#pragma once

#include "uikit/ViewController.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace signet::testing {

// The texts of the toasts over a screen's view, oldest first.
inline QStringList toastTexts(const ViewController& screen) {
    QStringList texts;
    if (QWidget* view = screen.viewIfLoaded()) {
        for (const QLabel* label : view->findChildren<QLabel*>(QStringLiteral("ToastLabel")))
            texts << label->text();
    }
    return texts;
}

} // namespace signet::testing
