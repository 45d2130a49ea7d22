/*
 * Checks and parses a site's reply body. decodedText runs the encoding checks shared by validate
 * and fromData. fromData then splits the decoded text into name=value lines, checks the required
 * names and the tif flags, and fills an SQRLResponse. SQRLResponseError carries the code of the
 * first failed check, plus the flags for a hard error, and maps the code to its case name and
 * localized text.
 */
#include "protocol/SQRLResponse.h"

#include "identity/Codecs.h"
#include "platform/runtime/Logger.h"
#include "shared/LocalizedTexts.h"

#include <algorithm>
#include <QMap>

namespace signet {

namespace {

const Logger& responseLog() {
    static const Logger log("SQRLResponse");
    return log;
}

bool isBase64URLBody(const QByteArray& body) {
    // Trailing '=' padding is skipped, and every other byte must be in the base64url alphabet. For
    // "QQ==", end becomes 2 and both 'Q's pass; "Q=Q" fails on its inner '='.
    qsizetype end = body.size();
    while (end > 0 && body[end - 1] == '=')
        --end;
    for (qsizetype i = 0; i < end; ++i) {
        const char c = body[i];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Decodes the checked body; the text of the reply lines, or an error code.
QString decodedText(const QByteArray& data) {
    // The checks run in this order. An empty body is ZeroLength, and a body over maximumLength
    // bytes is TooLong, before its content is looked at.
    if (data.isEmpty())
        throw SQRLResponseError(SQRLResponseError::Code::ZeroLength);
    if (data.size() > SQRLResponse::maximumLength)
        throw SQRLResponseError(SQRLResponseError::Code::TooLong);
    const auto body = utf8String(ByteView(data));
    if (!body)
        throw SQRLResponseError(SQRLResponseError::Code::NotaUTF8String);
    if (!isBase64URLBody(data))
        throw SQRLResponseError(SQRLResponseError::Code::NotBase64URLEncoded);
    const QString padded = base64Padded(base64URLUnescaped(*body));
    // AbortOnBase64DecodingErrors makes Qt report failure instead of skipping bad characters,
    // which gives NotBase64URLEncoded.
    const auto decoded =
        QByteArray::fromBase64Encoding(padded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw SQRLResponseError(SQRLResponseError::Code::NotBase64URLEncoded);
    // The decoded bytes must be UTF-8 too, since the reply lines are read as text.
    const auto text = utf8String(ByteView(*decoded));
    if (!text)
        throw SQRLResponseError(SQRLResponseError::Code::NotaUTF8String);
    return *text;
}

} // namespace

// what() is the case name, for example "TooLong". The flags stay a default-constructed TIF unless
// the caller passes them, as fromData does only for HardError.
SQRLResponseError::SQRLResponseError(Code code, TIF flags)
    : std::runtime_error(caseName(code).toStdString())
    , code_(code)
    , flags_(flags) {}

QString SQRLResponseError::caseName(Code code) {
    switch (code) {
    case Code::HardError:
        return QStringLiteral("HardError");
    case Code::ZeroLength:
        return QStringLiteral("ZeroLength");
    case Code::TooLong:
        return QStringLiteral("TooLong");
    case Code::NotaUTF8String:
        return QStringLiteral("NotaUTF8String");
    case Code::NotBase64URLEncoded:
        return QStringLiteral("NotBase64URLEncoded");
    case Code::MissingVerParameter:
        return QStringLiteral("MissingVerParameter");
    case Code::MissingNutParameter:
        return QStringLiteral("MissingNutParameter");
    case Code::MissingTIFParameter:
        return QStringLiteral("MissingTIFParameter");
    case Code::MissingQryParameter:
        return QStringLiteral("MissingQryParameter");
    case Code::BadIDAssociation:
        return QStringLiteral("BadIDAssociation");
    case Code::UsedFunctionNotSupportedByServer:
        return QStringLiteral("UsedFunctionNotSupportedByServer");
    }
    // Reached only for a value outside the enumerators, which then has an empty name.
    return {};
}

QString SQRLResponseError::localizedDescription() const {
    const QString& text = [this]() -> const QString& {
        switch (code_) {
        case Code::HardError:
            return Texts::HardError();
        case Code::ZeroLength:
            return Texts::ZeroLength();
        case Code::TooLong:
            return Texts::TooLong();
        case Code::NotaUTF8String:
            return Texts::NotaUTF8String();
        case Code::NotBase64URLEncoded:
            return Texts::NotBase64URLEncoded();
        case Code::MissingVerParameter:
            return Texts::MissingVerParameter();
        case Code::MissingNutParameter:
            return Texts::MissingNutParameter();
        case Code::MissingTIFParameter:
            return Texts::MissingTIFParameter();
        case Code::MissingQryParameter:
            return Texts::MissingQryParameter();
        case Code::BadIDAssociation:
            return Texts::BadIDAssociation();
        case Code::UsedFunctionNotSupportedByServer:
            return Texts::UsedFunctionNotSupportedByServer();
        }
        // A value outside the enumerators falls back to the HardError text.
        return Texts::HardError();
    }();
    if (code_ != Code::HardError)
        return text;
    // Raw flags 0x5 give " Tif: 05" and 0x1C4 gives " Tif: 1C4"; rightJustified pads but never
    // truncates.
    return text + QLatin1String(" Tif: ") +
           QString::number(flags_.rawValue(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

bool SQRLResponse::validate(const QByteArray& data) {
    (void)decodedText(data);
    return true;
}

SQRLResponse SQRLResponse::fromData(const QByteArray& data) {
    const QString text = decodedText(data);
    responseLog().info(QStringLiteral("Server Response ") + Logger::privateValue(QString::fromUtf8(data)));

    QMap<QString, QString> values;
    // Lines are split on CRLF only and empty lines are dropped. A line without '=' is kept as a
    // name with an empty value.
    for (const QString& line : text.split(QLatin1String("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the first '=' splits, so "qry=/x?a=b" gives qry the value "/x?a=b". A repeated name
        // keeps its last value, because QMap::insert replaces.
        if (eq < 0)
            values.insert(line, QString());
        else
            values.insert(line.left(eq), line.mid(eq + 1));
    }

    using Code = SQRLResponseError::Code;
    // The checks run as ver, tif, the tif flags, then nut and qry. A failing reply that has no nut
    // is therefore reported by its flags.
    if (values.isEmpty() || !values.contains(QStringLiteral("ver")))
        throw SQRLResponseError(Code::MissingVerParameter);
    const auto tifText = values.constFind(QStringLiteral("tif"));
    if (tifText == values.constEnd())
        throw SQRLResponseError(Code::MissingTIFParameter);
    bool ok = false;
    // toULongLong accepts a "0x" prefix and blanks; the format allows hex digits only.
    const bool digitsOnly = !tifText->isEmpty() && std::all_of(tifText->begin(), tifText->end(), [](QChar c) {
        return c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
    // An empty or non-hex tif leaves ok false, as does a value too large for 64 bits; both are
    // reported as MissingTIFParameter. "1F" parses to 31.
    const quint64 raw = digitsOnly ? tifText->toULongLong(&ok, 16) : 0;
    if (!ok)
        throw SQRLResponseError(Code::MissingTIFParameter);
    const TIF tif(raw);
    // NOT_SUPPORTED is checked before BAD_ID_ASSOCIATION, so a reply with both reports
    // UsedFunctionNotSupportedByServer.
    if (tif.contains(TIF::SQRL_NOT_SUPPORTED))
        throw SQRLResponseError(Code::UsedFunctionNotSupportedByServer);
    if (tif.contains(TIF::SQRL_BAD_ID_ASSOCIATION))
        throw SQRLResponseError(Code::BadIDAssociation);
    // A client failure that is also marked transient is not thrown here; the reply is returned
    // with those flags in tif.
    if (tif.contains(TIF::SQRL_CLIENT_FAIL) && !tif.contains(TIF::SQRL_TRANSIENT_ERROR))
        throw SQRLResponseError(Code::HardError, tif);
    if (!values.contains(QStringLiteral("nut")))
        throw SQRLResponseError(Code::MissingNutParameter);
    if (!values.contains(QStringLiteral("qry")))
        throw SQRLResponseError(Code::MissingQryParameter);

    // Keeps absent apart from present but empty: a bare "sin" line gives an empty string, not
    // nullopt.
    auto optional = [&values](const char* name) -> std::optional<QString> {
        const auto it = values.constFind(QLatin1String(name));
        if (it == values.constEnd())
            return std::nullopt;
        return *it;
    };
    SQRLResponse reply;
    reply.responseData = data;
    // The undecoded body is kept as text because the next request's server value is this body
    // unchanged.
    reply.bas64URLServerParameter = QString::fromUtf8(data);
    reply.ver = values.value(QStringLiteral("ver"));
    reply.nut = values.value(QStringLiteral("nut"));
    reply.tif = tif;
    reply.qry = values.value(QStringLiteral("qry"));
    reply.url = optional("url");
    reply.can = optional("can");
    reply.sin = optional("sin");
    reply.suk = optional("suk");
    reply.ask = optional("ask");
    return reply;
}

} // namespace signet
