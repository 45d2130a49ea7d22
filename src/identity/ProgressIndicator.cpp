/*
 * Posts the process-wide progress notification under its fixed name on the default centre, with
 * the optional fraction and status text as its payload.
 */
#include "identity/ProgressIndicator.h"

#include "platform/runtime/NotificationCenter.h"

namespace signet {

void postProgressIndicator(std::optional<float> fraction, std::optional<QString> text) {
    NotificationCenter::defaultCenter().post(QString::fromLatin1(precentProgressIndicatorName),
                                             ProgressIndicatorPayload(fraction, std::move(text)));
}

} // namespace signet
