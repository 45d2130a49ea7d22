#pragma once

#include "scanner/OcelotExport.h"

#include <QString>
#include <stdexcept>

namespace ocelot {

// A read of Binary that the bytes cannot satisfy. Sequential reads leave the offset unchanged.
class OCELOT_EXPORT BinaryError : public std::runtime_error {
public:
    enum class Code {
        // Fewer bits remain after the reading offset than asked for ("Couldn't extract Bits.").
        BitsUnavailable,
        // Fewer than eight bits per asked byte remain ("Couldn't extract Bytes.").
        BytesUnavailable,
        // An absolute position, index or range outside the bytes.
        OutOfRange
    };

    explicit BinaryError(Code code);

    [[nodiscard]] Code code() const { return code_; }
    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }

private:
    Code code_;
};

} // namespace ocelot
