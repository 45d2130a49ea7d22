#pragma once

#include <QString>

namespace signet {

// Overwrites the text's characters when no other copy shares them, then empties it. Passwords
// and rescue codes held by the new-identity screens go this way once they are not needed.
void wipeText(QString& text);

} // namespace signet
