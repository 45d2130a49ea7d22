#pragma once

#include <QString>

namespace ocelot {

// The scanner's progress lines go to standard output only, one line per call, from any thread.
void printLine(const QString& line);

} // namespace ocelot
