/*
 * Runs the zxcvbn script in a JavaScript context owned by the estimator and turns its answer into
 * a PasswordStrength::Result. The constructor evaluates the script once; rate then calls zxcvbn
 * with the password and reads the score and two feedback texts from the returned object. Without a
 * script no context is made and rate always gives nothing.
 */
#include "screens/identity/PasswordStrengthEstimator.h"

#include "platform/runtime/Bundle.h"
#include "platform/script/JavaScriptContext.h"

#include <cstdio>

namespace signet {

PasswordStrengthEstimator::PasswordStrengthEstimator()
    : PasswordStrengthEstimator(Bundle::main().resource(QStringLiteral("zxcvbn"), QStringLiteral("js"))) {}

PasswordStrengthEstimator::PasswordStrengthEstimator(const std::optional<QByteArray>& script) {
    // No context is made, so rate returns absent for every password.
    if (!script)
        return;
    context_ = std::make_unique<JavaScriptContext>();
    // The context is kept even when evaluation fails; a message goes to the standard output.
    if (!context_->evaluate(QString::fromUtf8(*script), QStringLiteral("zxcvbn.js"))) {
        // A script that does not run rates nothing, as if it were missing.
        std::fputs("error reading zxcvbn.js\n", stdout);
        std::fflush(stdout);
    }
}

PasswordStrengthEstimator::~PasswordStrengthEstimator() = default;

std::optional<PasswordStrength::Result> PasswordStrengthEstimator::rate(const QString& password) {
    if (!context_)
        return std::nullopt;
    // Three property paths are read from zxcvbn's result: score, feedback.warning and
    // feedback.suggestions, as entries 0, 1 and 2.
    const auto texts =
        context_->callForStrings(QStringLiteral("zxcvbn"), {password},
                                 {{QStringLiteral("score")},
                                  {QStringLiteral("feedback"), QStringLiteral("warning")},
                                  {QStringLiteral("feedback"), QStringLiteral("suggestions")}});
    // Without a score the result is unusable; absent feedback texts are allowed.
    if (!texts || !(*texts)[0])
        return std::nullopt;
    bool isNumber = false;
    // Example: "3" gives SafelyUnguessable; "7" or a non-number gives absent.
    const int rawScore = (*texts)[0]->toInt(&isNumber);
    const std::optional<PasswordStrength::Score> score = PasswordStrength::scoreFromRawValue(rawScore);
    if (!isNumber || !score)
        return std::nullopt;
    return PasswordStrength::Result{*score, (*texts)[1], (*texts)[2]};
}

} // namespace signet
