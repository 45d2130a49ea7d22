#pragma once

#include "scanner/OcelotExport.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ocelot {

class QRPayloadExtraction;

// One QR code found in a photo: the bytes of its first segment when that segment is in byte mode
// (present and empty for a count of 0), and the text the detector decoded from the whole code.
// Only the library makes them.
class OCELOT_EXPORT QRCodeWithBinaryDetail {
public:
    [[nodiscard]] const std::optional<QByteArray>& data() const { return data_; }
    [[nodiscard]] const std::optional<QString>& string() const { return string_; }

private:
    friend class QRPayloadExtraction;
    QRCodeWithBinaryDetail(std::optional<QByteArray> data, std::optional<QString> string)
        : data_(std::move(data))
        , string_(std::move(string)) {}

    std::optional<QByteArray> data_;
    std::optional<QString> string_;
};

} // namespace ocelot
