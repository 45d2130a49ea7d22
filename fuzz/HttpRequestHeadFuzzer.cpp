// The loopback server's reading of a browser's bytes: where the head ends, then the head itself.

#include "FuzzSupport.h"

#include "platform/net/HttpRequestHead.h"

using namespace signet;
using signet::fuzz::require;

namespace {

// Used on the target, header names and header values: a carriage return, line feed or NUL in any
// of them would mean the parser let a line split or a terminator through into a parsed field.
bool hasLineBreakOrNul(const QByteArray& text) {
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

// Only space and tab count as the blanks that must not be left at either end of a header value.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray received = fuzz::bytesOf(data, size);
    // endOfHead gives -1 when the bytes hold no end of head; otherwise an offset just past a line
    // feed, at least 2 and no further than the bytes reach.
    const qsizetype end = HttpRequestHead::endOfHead(received);
    require(end == -1 || (end >= 2 && end <= received.size() && received.at(end - 1) == '\n'),
            "the head ends after a line break inside the bytes");
    // When no end is found the whole input is still parsed, so parse also meets heads that never
    // end.
    const std::optional<HttpRequestHead> head =
        HttpRequestHead::parse(end < 0 ? received : received.left(end));
    if (!head)
        return 0;
    require(!head->method.isEmpty() && !head->method.contains(' '), "the method is one token");
    require(head->target.startsWith('/') && !head->target.contains(' ') && !hasLineBreakOrNul(head->target),
            "the target is in origin form without blanks or line breaks");
    require(head->version == "HTTP/1.1" || head->version == "HTTP/1.0", "the version is 1.0 or 1.1");
    // Every header must also be found again by its own name, and headerCount only has to be at
    // least 1, so repeated names are allowed.
    for (const auto& [name, value] : head->headers) {
        require(!name.isEmpty() && !name.contains(':') && !name.contains(' ') && !hasLineBreakOrNul(name),
                "a header name is a token");
        require(!hasLineBreakOrNul(value), "a header value holds no line break");
        require(value.isEmpty() || (!isBlank(value.front()) && !isBlank(value.back())),
                "a header value comes without the blanks around it");
        require(head->header(name).has_value() && head->headerCount(name) >= 1,
                "a header is found by its name");
    }
    (void)head->announcesBody();
    return 0;
}
