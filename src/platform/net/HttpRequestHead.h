#pragma once

#include <optional>
#include <QByteArray>
#include <QList>
#include <utility>

namespace signet {

// The request line and header fields of one HTTP/1.x request, as received.
struct HttpRequestHead {
    QByteArray method;
    QByteArray target;
    QByteArray version;
    // Values without the blanks around them; nothing decoded, nothing merged.
    QList<std::pair<QByteArray, QByteArray>> headers;

    // The head ends at the first empty line. Absent for anything that is not a well-formed head
    // of HTTP/1.0 or 1.1 with an origin-form target: folded or nameless header lines, blanks
    // before a colon, control characters.
    [[nodiscard]] static std::optional<HttpRequestHead> parse(const QByteArray& head);
    // Where the head ends (after its empty line) in received bytes, or -1 while it is incomplete.
    [[nodiscard]] static qsizetype endOfHead(const QByteArray& received);

    [[nodiscard]] std::optional<QByteArray> header(const QByteArray& name) const;
    [[nodiscard]] int headerCount(const QByteArray& name) const;
    // A Transfer-Encoding, or a Content-Length other than 0.
    [[nodiscard]] bool announcesBody() const;
};

} // namespace signet
