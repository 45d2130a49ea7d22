#include "screens/identity/PasswordStrength.h"

#include "screens/identity/PasswordStrengthEstimator.h"

#include <QCoreApplication>
#include <QThread>

namespace signet {

std::optional<PasswordStrength::Score> PasswordStrength::scoreFromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue > 4)
        return std::nullopt;
    return static_cast<Score>(rawValue);
}

std::optional<PasswordStrength::Result> PasswordStrength::evaluate(const QString& password) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        // Made on first use and kept for the life of the process: the meters rate every keystroke.
        static PasswordStrengthEstimator* const mainThreadEstimator = new PasswordStrengthEstimator;
        return mainThreadEstimator->rate(password);
    }
    return PasswordStrengthEstimator().rate(password);
}

} // namespace signet
