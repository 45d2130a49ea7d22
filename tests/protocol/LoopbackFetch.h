/*
 * Lets tests talk to the local loopback server the way a browser would. loopbackFetch builds a raw
 * HTTP/1.1 request and runs loopbackExchange on a separate thread. loopbackExchange sends the
 * request over a plain socket and pulls out only the status, Content-Type, Location and body.
 * handOffPath builds the request path that carries a link in base64url.
 */
#pragma once

#include <arpa/inet.h>
#include <future>
#include <netinet/in.h>
#include <QByteArray>
#include <QList>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace signet::testing {

// What a browser would receive from the loopback server.
struct LoopbackAnswer {
    // The status stays 0 when the connection fails or the reply has no header terminator.
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray location;
};

using LoopbackHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One raw HTTP/1.1 exchange with 127.0.0.1:port, so that header values arrive exactly as the
// server wrote them.
inline LoopbackAnswer loopbackExchange(const QByteArray& request, quint16 port) {
    LoopbackAnswer answer;
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The 30-second receive timeout stops recv from blocking forever if the server never closes.
    timeval timeout{30, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(sock);
        return answer;
    }
    (void)::send(sock, request.constData(), static_cast<size_t>(request.size()), 0);
    QByteArray reply;
    char buffer[4096];
    // Reading stops when the server closes the connection, which the request asks for with
    // Connection: close, or when recv fails or times out.
    for (ssize_t n; (n = ::recv(sock, buffer, sizeof(buffer), 0)) > 0;)
        reply.append(buffer, n);
    ::close(sock);
    const qsizetype split = reply.indexOf("\r\n\r\n");
    if (split < 0)
        return answer;
    // Splitting on '\n' leaves a trailing '\r' on each line, which trimmed() then removes.
    const QList<QByteArray> lines = reply.left(split).split('\n');
    // The status is the second space-separated token, so "HTTP/1.1 302 Found" gives 302.
    answer.status = lines.value(0).split(' ').value(1).toInt();
    // Header names are compared in lowercase, and a repeated header keeps its last value.
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-type")
            answer.contentType = value;
        else if (name == "location")
            answer.location = value;
    }
    // The body is the raw bytes after the blank line, with no handling of Content-Length or
    // chunks.
    answer.body = reply.mid(split + 4);
    return answer;
}

// Runs the request on its own thread, as a browser would, so the test's main loop stays free.
inline std::future<LoopbackAnswer> loopbackFetch(const QByteArray& target, LoopbackHeaders headers = {},
                                                 const QByteArray& method = QByteArrayLiteral("GET"),
                                                 quint16 port = 25519) {
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\n";
    bool hasHost = false;
    // The check for an existing Host header is case-sensitive, and the added Host is put first.
    for (const auto& [name, value] : headers)
        hasHost = hasHost || name == "Host";
    if (!hasHost)
        headers.prepend({"Host", "localhost:" + QByteArray::number(port)});
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    // Every POST sends the same three-byte body "x=1", so the length is fixed at 3.
    if (method == "POST")
        request += "Content-Type: text/plain\r\nContent-Length: 3\r\n";
    request += "Connection: close\r\n\r\n";
    if (method == "POST")
        request += "x=1";
    // The request and port are captured by value, so the thread does not depend on the caller's
    // variables.
    return std::async(std::launch::async, [request, port] { return loopbackExchange(request, port); });
}

// The path that hands a link to the loopback server.
inline QByteArray handOffPath(const QByteArray& link, bool padded = false) {
    // Unpadded by default: "ab" encodes to "YWI=", giving the path "/YWI", or "/YWI=" when padded.
    const auto options = padded ? QByteArray::Base64UrlEncoding
                                : QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    return "/" + link.toBase64(options);
}

} // namespace signet::testing
