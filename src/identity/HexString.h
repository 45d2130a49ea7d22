#pragma once

#include <QString>

namespace signet {

// A plain hex text holder, declared beside the hex value types.
struct HexString {
    QString stringValue;
};

} // namespace signet
