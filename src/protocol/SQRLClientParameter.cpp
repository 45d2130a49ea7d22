/*
 * Writes a request's client value as name=value lines and encodes it. It also converts the
 * command, button and option enumerations to and from their wire names, through one small table
 * each. toString and the FromString functions share these tables, so a name changed here changes
 * both directions.
 */
#include "protocol/SQRLClientParameter.h"

#include "identity/Codecs.h"

#include <array>
#include <QStringList>
#include <utility>

namespace signet {

namespace {

using Cmd = SQRLClientParameter::Cmd;
using Btn = SQRLClientParameter::Btn;
using Option = SQRLClientParameter::Option;

constexpr std::array<std::pair<Cmd, const char*>, 5> cmdNames{{
    {Cmd::query, "query"},
    {Cmd::ident, "ident"},
    {Cmd::disable, "disable"},
    {Cmd::enable, "enable"},
    {Cmd::remove, "remove"},
}};
constexpr std::array<std::pair<Btn, const char*>, 3> btnNames{{
    {Btn::zero, "0"},
    {Btn::one, "1"},
    {Btn::two, "2"},
}};
constexpr std::array<std::pair<Option, const char*>, 5> optionNames{{
    {Option::noiptest, "noiptest"},
    {Option::sqrlonly, "sqrlonly"},
    {Option::hardlock, "hardlock"},
    {Option::cps, "cps"},
    {Option::suk, "suk"},
}};

// Searches the table in order; a value not in it gives an empty text.
template <typename E, std::size_t N>
QString nameOf(const std::array<std::pair<E, const char*>, N>& names, E value) {
    for (const auto& [v, name] : names) {
        if (v == value)
            return QString::fromLatin1(name);
    }
    return {};
}

// The match is exact and case-sensitive: "Query" or " query" gives absent, while "query" gives
// Cmd::query.
template <typename E, std::size_t N>
std::optional<E> valueOf(const std::array<std::pair<E, const char*>, N>& names, const QString& text) {
    for (const auto& [v, name] : names) {
        if (text == QLatin1String(name))
            return v;
    }
    return std::nullopt;
}

void addLine(QString& out, const char* name, const QString& value) {
    out += QLatin1String(name) + QLatin1Char('=') + value + QLatin1String("\r\n");
}

} // namespace

QString toString(Cmd cmd) {
    return nameOf(cmdNames, cmd);
}

QString toString(Btn btn) {
    return nameOf(btnNames, btn);
}

QString toString(Option option) {
    return nameOf(optionNames, option);
}

std::optional<Cmd> cmdFromString(const QString& text) {
    return valueOf(cmdNames, text);
}

std::optional<Btn> btnFromString(const QString& text) {
    return valueOf(btnNames, text);
}

std::optional<Option> optionFromString(const QString& text) {
    return valueOf(optionNames, text);
}

// For example, the defaults with idk "abc" give "ver=1\r\ncmd=query\r\nidk=abc\r\n". The ver, cmd
// and idk lines are written even when their values are empty.
QString SQRLClientParameter::text() const {
    QString out;
    addLine(out, "ver", ver);
    addLine(out, "cmd", toString(cmd));
    addLine(out, "idk", idk);
    if (pidk)
        addLine(out, "pidk", *pidk);
    if (suk)
        addLine(out, "suk", *suk);
    if (vuk)
        addLine(out, "vuk", *vuk);
    if (btn)
        addLine(out, "btn", toString(*btn));
    if (ins)
        addLine(out, "ins", *ins);
    if (pins)
        addLine(out, "pins", *pins);
    // An empty option list writes no opt line, the same as none; {cps, suk} writes "opt=cps~suk".
    if (opt && !opt->empty()) {
        QStringList names;
        for (Option option : *opt)
            names << toString(option);
        addLine(out, "opt", names.join(QLatin1Char('~')));
    }
    return out;
}

QString SQRLClientParameter::encodedValue() const {
    return base64URLEncoded(ByteView(text().toUtf8()));
}

QString SQRLClientParameter::debugDescription() const {
    QString description = text();
    // Each line end becomes "; ", so the example above reads "ver=1; cmd=query; idk=abc; ", with a
    // trailing separator.
    description.replace(QLatin1String("\r\n"), QLatin1String("; "));
    return description;
}

} // namespace signet
