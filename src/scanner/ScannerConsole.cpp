/*
 * Writes each line as UTF-8 with a newline, flushing at once so it shows immediately.
 */
#include "scanner/ScannerConsole_p.h"

#include <cstdio>

namespace ocelot {

void printLine(const QString& line) {
    const QByteArray text = line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    std::fflush(stdout);
}

} // namespace ocelot
