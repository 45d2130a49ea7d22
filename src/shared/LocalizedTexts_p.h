#pragma once

#include <QString>

namespace signet {

class Bundle;

namespace Texts {

// How a text constant is looked up. The translator comment of each form does not change the text.
enum class TextForm { Plain, OptionLabel, ReplyError, Creed };

// The bundle a form reads from: reply-error texts come from applicationBundle when there is one,
// everything else from mainBundle. A key without a translation reads as itself.
[[nodiscard]] QString lookUpText(const QString& key, TextForm form, const Bundle& mainBundle,
                                 const Bundle* applicationBundle);
// The same with the main bundle and the bundle registered under the application's identifier.
[[nodiscard]] QString lookUpText(const QString& key, TextForm form);

} // namespace Texts

} // namespace signet
