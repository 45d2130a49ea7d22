#pragma once

#include <csignal>
#include <sys/resource.h>

namespace signet::testing {

// While it lives, no regular file of this process can grow past the given size: a write beyond it
// fails with EFBIG as on a full disk, and needs no privileges. The limit is process-wide, so keep
// one only around the writes under test.
class FullDisk {
public:
    explicit FullDisk(rlim_t room = 0) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Without this the kernel ends the process at the first write past the limit.
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = room;
        applied_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // False when the limit could not be set; a test should then fail rather than pass unlimited.
    [[nodiscard]] bool applied() const { return applied_; }

private:
    rlimit saved_{};
    void (*savedSignal_)(int) = SIG_DFL;
    bool applied_ = false;
};

} // namespace signet::testing
