#pragma once

#include <optional>
#include <QString>
#include <vector>

namespace signet {

// The client's value of one request, before encoding.
struct SQRLClientParameter {
    enum class Cmd { query, ident, disable, enable, remove };
    enum class Btn { zero, one, two };
    enum class Option { noiptest, sqrlonly, hardlock, cps, suk };

    QString ver = QStringLiteral("1");
    Cmd cmd = Cmd::query;
    QString idk;
    std::optional<QString> pidk;
    std::optional<QString> suk;
    std::optional<QString> vuk;
    std::optional<Btn> btn;
    std::optional<QString> ins;
    std::optional<QString> pins;
    std::optional<std::vector<Option>> opt;

    // One "name=value" line per present field, each ended by CR LF, in field order.
    [[nodiscard]] QString text() const;
    // The base64url form (no "=") of the UTF-8 text: what is sent and signed.
    [[nodiscard]] QString encodedValue() const;
    // The lines for a debug log; the keys in it are public values.
    [[nodiscard]] QString debugDescription() const;
};

[[nodiscard]] QString toString(SQRLClientParameter::Cmd cmd);
[[nodiscard]] QString toString(SQRLClientParameter::Btn btn);
[[nodiscard]] QString toString(SQRLClientParameter::Option option);
// Exactly the texts the enumerations write; anything else is absent.
[[nodiscard]] std::optional<SQRLClientParameter::Cmd> cmdFromString(const QString& text);
[[nodiscard]] std::optional<SQRLClientParameter::Btn> btnFromString(const QString& text);
[[nodiscard]] std::optional<SQRLClientParameter::Option> optionFromString(const QString& text);

} // namespace signet
