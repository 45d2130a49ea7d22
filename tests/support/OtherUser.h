#pragma once

// What the tests of the single-instance socket need to play another user of the machine, and to
// reach a socket by its path themselves.

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>
#include <functional>
#include <grp.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace signet::testing {

inline constexpr uid_t kNobody = 65534;

// Runs body in a child process as the user nobody; its result is the child's exit code. The body
// makes system calls only, as a child of a threaded process must.
inline pid_t asNobody(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    return child;
}

// The address of the local socket at path, cut to what the address can hold.
inline sockaddr_un socketAddress(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(),
                std::min<std::size_t>(name.size(), sizeof address.sun_path - 1));
    return address;
}

} // namespace signet::testing
