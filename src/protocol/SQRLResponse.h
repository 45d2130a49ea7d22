#pragma once

#include "protocol/TIF.h"

#include <optional>
#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace signet {

// Why a site's reply was refused, in the order the checks run.
class SQRLResponseError : public std::runtime_error {
public:
    enum class Code {
        HardError,
        ZeroLength,
        TooLong,
        NotaUTF8String,
        NotBase64URLEncoded,
        MissingVerParameter,
        MissingNutParameter,
        MissingTIFParameter,
        MissingQryParameter,
        BadIDAssociation,
        UsedFunctionNotSupportedByServer,
    };

    explicit SQRLResponseError(Code code, TIF flags = TIF());
    [[nodiscard]] Code code() const { return code_; }
    // The flags that caused a HardError.
    [[nodiscard]] TIF flags() const { return flags_; }
    // The localized text keyed by the case name; a HardError adds " Tif: " and the flags in
    // upper-case hex with at least two digits.
    [[nodiscard]] QString localizedDescription() const;
    [[nodiscard]] static QString caseName(Code code);

    friend bool operator==(const SQRLResponseError& a, const SQRLResponseError& b) {
        return a.code_ == b.code_ && a.flags_ == b.flags_;
    }

private:
    Code code_;
    TIF flags_;
};

// A site's reply, parsed and checked.
struct SQRLResponse {
    static inline constexpr qsizetype maximumLength = 2048;

    QByteArray responseData;         // the body as received
    QString bas64URLServerParameter; // the same, as text: the next request's server value
    QString ver;
    QString nut;
    TIF tif;
    QString qry;
    std::optional<QString> url;
    std::optional<QString> can;
    std::optional<QString> sin;
    std::optional<QString> suk;
    std::optional<QString> ask;

    // Parses a reply body; throws SQRLResponseError. Nothing partial is ever returned.
    [[nodiscard]] static SQRLResponse fromData(const QByteArray& data);
    // The first checks of fromData (length, UTF-8, base64url, UTF-8 again); true or throws.
    static bool validate(const QByteArray& data);
};

} // namespace signet
