#pragma once

#include "screens/identity/PasswordStrength.h"

#include <memory>
#include <optional>
#include <QByteArray>
#include <QString>

namespace signet {

class JavaScriptContext;

// The zxcvbn script evaluated once in a JavaScript context of its own. The script keeps no state
// between calls, so one estimator rates any number of passwords exactly as fresh ones would,
// without paying for the script's evaluation each time. It belongs to the thread that made it.
class PasswordStrengthEstimator {
public:
    // The bundle's resource "zxcvbn" of type "js".
    PasswordStrengthEstimator();
    // The given script text; none is the same as a missing resource.
    explicit PasswordStrengthEstimator(const std::optional<QByteArray>& script);
    ~PasswordStrengthEstimator();
    PasswordStrengthEstimator(const PasswordStrengthEstimator&) = delete;
    PasswordStrengthEstimator& operator=(const PasswordStrengthEstimator&) = delete;

    // The password goes to the script as a value, never as script text.
    [[nodiscard]] std::optional<PasswordStrength::Result> rate(const QString& password);

private:
    std::unique_ptr<JavaScriptContext> context_;
};

} // namespace signet
