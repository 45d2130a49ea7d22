#pragma once

#include <QString>
#include <stdexcept>

namespace signet {

// A hex value was made from bytes of the wrong count.
class HexStringError : public std::runtime_error {
public:
    enum class Code { InvalidHexString, InvalidLength, InvalidSize };

    explicit HexStringError(Code code);

    [[nodiscard]] Code code() const { return code_; }
    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
    friend bool operator==(const HexStringError& a, const HexStringError& b) { return a.code_ == b.code_; }

private:
    Code code_;
};

} // namespace signet
