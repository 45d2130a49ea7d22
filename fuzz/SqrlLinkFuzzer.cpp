// A sqrl:// link from outside (the link entry, a second start, a QR code), then a reply's "qry" for
// the next request. The input is the link text, a line break and the qry text.

#include "FuzzSupport.h"

#include "identity/URLQuery.h"
#include "protocol/URLComponents.h"

using namespace signet;
using signet::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString input = fuzz::textOf(data, size);
    const qsizetype lineBreak = input.indexOf(u'\n');
    const QString linkText = lineBreak < 0 ? input : input.left(lineBreak);
    const QString qry = lineBreak < 0 ? QString() : input.mid(lineBreak + 1);

    const std::optional<QString> received = serverText(linkText);
    const std::optional<URLComponents> link = sqrlURLComponents(linkText);
    if (!link)
        return 0;
    require(link->isValid() && link->scheme() == QLatin1String("sqrl") &&
                linkText.startsWith(QLatin1String("sqrl:")),
            "a link is a valid one of the sqrl scheme, written so");
    require(queryValue(*link, QStringLiteral("nut")).has_value(), "a link carries a nut");
    require(hasSameNut(*link, *link), "a link has its own nut");
    const std::optional<QString> server = serverText(*link);
    require(received.has_value() == server.has_value(), "the link and its text have a server text alike");
    if (received)
        require(!received->contains(u'#'), "the server text of a link's text has no fragment");
    try {
        const URLComponents next = nextSQRLURL(*link, qry);
        require(next.isValid() && next.scheme() == link->scheme() && next.host() == link->host(),
                "the next request goes to the same scheme and host");
        (void)serverText(next);
        (void)hasSameNut(*link, next);
    } catch (const URLComponentsError&) {
    }
    return 0;
}
