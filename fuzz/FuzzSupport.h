#pragma once

// What every fuzz target shares: the input as Qt sees it, quiet logging (set up for every target by
// FuzzSupport.cpp), and a check that stops the run on a broken promise (libFuzzer keeps the input
// that did it).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace signet::fuzz {

// The input without a copy: a read past its end lands outside the fuzzer's buffer, where the
// address sanitizer sees it (a copy would carry a terminating zero and spare capacity).
inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline QString textOf(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The parsers log what they refuse; the lines are made but not written, which would slow each run
// by far more than the parsing. A fatal message (a failed Q_ASSERT) still ends the run.
inline void quietMessages() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    });
}

inline void require(bool holds, const char* promise) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", promise);
        std::abort();
    }
}

} // namespace signet::fuzz
