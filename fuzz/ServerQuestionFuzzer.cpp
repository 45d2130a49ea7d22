// A site's question ("ask"), read as it came and, so that the fields inside the encoding are reached
// too, with each "~"-separated part of the input encoded first. A question is read whole, with its
// text and up to two buttons whose links are valid, or refused with its own error.

#include "FuzzSupport.h"

#include "protocol/ASKParameter.h"

#include <QStringList>

using namespace signet;
using signet::fuzz::require;

namespace {

void readQuestion(const QString& ask) {
    try {
        const ASKParameter question(ask);
        const auto& buttons = question.buttons();
        require(!buttons.empty() && buttons.size() <= 3, "a question has its text and at most two buttons");
        for (const auto& button : buttons)
            require(!button.url || button.url->isValid(), "a button's link is valid");
    } catch (const ASKParameter::ASKError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = fuzz::bytesOf(data, size);
    readQuestion(fuzz::textOf(data, size));
    QStringList parts;
    for (const QByteArray& part : input.split('~'))
        parts.append(QString::fromLatin1(
            part.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
    readQuestion(parts.join(u'~'));
    return 0;
}
