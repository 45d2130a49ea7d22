#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <netinet/in.h>
#include <optional>
#include <QByteArray>
#include <QList>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace signet::testing {

// What a browser would receive from the loopback server.
struct LoopbackAnswer {
    // Stays 0 when nothing came, or when the reply has no blank line ending its headers.
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray location;
};

using LoopbackHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Takes the status from the second space-separated word of the first line, so "HTTP/1.1 302 Found"
// gives 302. Only Content-Type and Location are kept, matched without regard to case, and a
// repeated header overwrites the earlier one. Lines are split on '\n' alone, so trimmed() removes
// each line's '\r'.
inline LoopbackAnswer parsedAnswer(const QByteArray& reply) {
    LoopbackAnswer answer;
    // Without the "\r\n\r\n" terminator the answer stays default, with status 0 and empty fields.
    const qsizetype split = reply.indexOf("\r\n\r\n");
    if (split < 0)
        return answer;
    const QList<QByteArray> lines = reply.left(split).split('\n');
    answer.status = lines.value(0).split(' ').value(1).toInt();
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-type")
            answer.contentType = value;
        else if (name == "location")
            answer.location = value;
    }
    // Skips the four bytes of the terminator; the body is everything that follows, unparsed.
    answer.body = reply.mid(split + 4);
    return answer;
}

// A raw TCP client of the loopback server that the test drives byte by byte: it can send part of
// a request, hold the connection, or leave.
class LoopbackClient {
public:
    enum class Family { IPv4, IPv6 };

    // A failed socket or connect leaves sock_ at -1, so the test checks isConnected() rather than
    // catching an error.
    explicit LoopbackClient(quint16 port = 25519, Family family = Family::IPv4) {
        if (family == Family::IPv4) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            connectTo(AF_INET, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        } else {
            sockaddr_in6 address{};
            address.sin6_family = AF_INET6;
            address.sin6_port = htons(port);
            address.sin6_addr = in6addr_loopback;
            connectTo(AF_INET6, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        }
    }
    ~LoopbackClient() { close(); }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    [[nodiscard]] bool isConnected() const { return sock_ >= 0; }
    // True only when one send call wrote every byte; a short write counts as failure. MSG_NOSIGNAL
    // makes writing to a closed peer return an error instead of raising SIGPIPE.
    bool send(const QByteArray& bytes) {
        return sock_ >= 0 && ::send(sock_, bytes.constData(), static_cast<size_t>(bytes.size()),
                                    MSG_NOSIGNAL) == bytes.size();
    }
    // Everything until the server closes, or until the time-out; absent when nothing came.
    std::optional<QByteArray> receive(std::chrono::milliseconds timeout) {
        // Splits the timeout into seconds and microseconds, so 1500 ms becomes 1 s and 500000 µs.
        // The limit applies to each recv, so the loop ends on a close (0) or a timed-out or failed
        // recv (-1). Data received before a time-out is still returned.
        timeval limit{static_cast<time_t>(timeout.count() / 1000),
                      static_cast<suseconds_t>((timeout.count() % 1000) * 1000)};
        setsockopt(sock_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        QByteArray reply;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::recv(sock_, buffer, sizeof(buffer), 0)) > 0)
            reply.append(buffer, n);
        if (n < 0 && reply.isEmpty())
            return std::nullopt;
        return reply;
    }
    // A server that closes without writing anything also yields no answer.
    std::optional<LoopbackAnswer> answer(std::chrono::milliseconds timeout) {
        const auto reply = receive(timeout);
        if (!reply || reply->isEmpty())
            return std::nullopt;
        return parsedAnswer(*reply);
    }
    void close() {
        if (sock_ >= 0)
            ::close(sock_);
        // Resetting to -1 makes a second close, such as the destructor's after an explicit close,
        // do nothing.
        sock_ = -1;
    }

private:
    void connectTo(int family, const sockaddr* address, socklen_t length) {
        sock_ = ::socket(family, SOCK_STREAM, 0);
        // A refused connect closes the new socket, so sock_ returns to -1.
        if (sock_ >= 0 && ::connect(sock_, address, length) != 0)
            close();
    }
    int sock_ = -1;
};

// One raw HTTP/1.1 exchange with 127.0.0.1:port, so that header values arrive exactly as the
// server wrote them.
inline LoopbackAnswer loopbackExchange(const QByteArray& request, quint16 port) {
    // Always uses IPv4.
    LoopbackClient client(port);
    if (!client.send(request))
        return LoopbackAnswer{};
    // Waits up to 30 s per read; without an answer the result is a default LoopbackAnswer with
    // status 0.
    return client.answer(std::chrono::seconds(30)).value_or(LoopbackAnswer{});
}

// Runs the request on its own thread, as a browser would, so the test's main loop stays free.
inline std::future<LoopbackAnswer> loopbackFetch(const QByteArray& target, LoopbackHeaders headers = {},
                                                 const QByteArray& method = QByteArrayLiteral("GET"),
                                                 quint16 port = 25519) {
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\n";
    bool hasHost = false;
    for (const auto& [name, value] : headers)
        hasHost = hasHost || name == "Host";
    if (!hasHost)
        headers.prepend({"Host", "localhost:" + QByteArray::number(port)});
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    // A POST always carries the fixed three-byte body "x=1", which is why Content-Length is 3.
    if (method == "POST")
        request += "Content-Type: text/plain\r\nContent-Length: 3\r\n";
    // Asks the server to close after replying, which is what ends receive's loop without waiting
    // out the time-out.
    request += "Connection: close\r\n\r\n";
    if (method == "POST")
        request += "x=1";
    return std::async(std::launch::async, [request, port] { return loopbackExchange(request, port); });
}

// The path that hands a link to the loopback server.
inline QByteArray handOffPath(const QByteArray& link, bool padded = false) {
    // Encodes the link as base64url, with or without '=' padding; for example, "ab" gives "/YWI="
    // when padded and "/YWI" otherwise.
    const auto options = padded ? QByteArray::Base64UrlEncoding
                                : QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    return "/" + link.toBase64(options);
}

} // namespace signet::testing
