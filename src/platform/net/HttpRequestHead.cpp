/*
 * Parses an HTTP/1.x request head strictly. endOfHead finds where the head stops in the bytes read
 * so far. parse splits those bytes into lines and accepts only a request line of token method,
 * origin-form target and HTTP/1.0 or 1.1, followed by name:value lines with token names. Any
 * deviation makes the whole head absent rather than partly read. Lookups compare names
 * case-insensitively over the fields in received order, duplicates kept, which announcesBody uses
 * to catch every announcing field.
 */
#include "platform/net/HttpRequestHead.h"

namespace signet {

namespace {

// Letters, digits and the listed punctuation: the characters allowed in an HTTP token.
bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text) {
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// Visible characters, blanks and tabs; no other control character and no DEL.
bool isFieldValue(QByteArrayView text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Tab is the one control character allowed; bytes 0x80 and above pass, since as unsigned
        // values they fail both tests.
        if ((u < 0x20 && u != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

// Only spaces and tabs are trimmed, unlike QByteArray::trimmed, which also strips CR, LF and other
// whitespace.
QByteArray trimmedBlanks(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.sliced(begin, end - begin).toByteArray();
}

// Accepts CRLF and bare LF endings alike; the empty line ending the head and any empty lines after
// it are dropped, so the last line kept is the last header.
QList<QByteArray> headLines(const QByteArray& head) {
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool parseRequestLine(const QByteArray& line, HttpRequestHead& head) {
    // Splitting on single spaces means a doubled space or a tab gives a part count other than 3,
    // and the line is refused.
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || !parts[1].startsWith('/'))
        return false;
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0")
        return false;
    // A byte 0x80 or above is refused here, so a non-ASCII target must arrive percent-encoded.
    for (const char c : parts[1]) {
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            return false;
    }
    head.method = parts[0];
    head.target = parts[1];
    head.version = parts[2];
    return true;
}

} // namespace

qsizetype HttpRequestHead::endOfHead(const QByteArray& received) {
    // Checks after each LF whether the next line is empty, as LF or CRLF. Example: in "GET /
    // HTTP/1.1\r\n\r\n" the first LF is at 15, bytes 16 and 17 are CR LF, so it returns 18, the
    // whole length.
    for (qsizetype i = received.indexOf('\n'); i >= 0; i = received.indexOf('\n', i + 1)) {
        const qsizetype next = i + 1;
        if (next < received.size() && received[next] == '\n')
            return next + 1;
        if (next + 1 < received.size() && received[next] == '\r' && received[next + 1] == '\n')
            return next + 2;
    }
    return -1;
}

std::optional<HttpRequestHead> HttpRequestHead::parse(const QByteArray& bytes) {
    const QList<QByteArray> lines = headLines(bytes);
    HttpRequestHead head;
    if (lines.isEmpty() || !parseRequestLine(lines.first(), head))
        return std::nullopt;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // colon <= 0 refuses lines without a colon or with an empty name; since the name must be
        // all token characters, a blank before the colon or a folded line starting with blanks is
        // refused too.
        if (colon <= 0 || !isToken(QByteArrayView(line).first(colon)))
            return std::nullopt;
        const QByteArrayView value = QByteArrayView(line).sliced(colon + 1);
        if (!isFieldValue(value))
            return std::nullopt;
        // The name keeps its case as sent; lookups fold case instead.
        head.headers.append({line.left(colon), trimmedBlanks(value)});
    }
    return head;
}

std::optional<QByteArray> HttpRequestHead::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

int HttpRequestHead::headerCount(const QByteArray& name) const {
    int count = 0;
    for (const auto& entry : headers)
        count += entry.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

// Any Transfer-Encoding counts whatever its value; a Content-Length counts unless its trimmed
// value is exactly "0", so "00" or a non-numeric value counts, and one such field among several is
// enough.
bool HttpRequestHead::announcesBody() const {
    if (headerCount(QByteArrayLiteral("Transfer-Encoding")) > 0)
        return true;
    for (const auto& [key, value] : headers) {
        if (key.compare(QByteArrayLiteral("Content-Length"), Qt::CaseInsensitive) == 0 && value != "0")
            return true;
    }
    return false;
}

} // namespace signet
