#pragma once

// Searches the test process's own memory for a secret, to show where copies of it survive. The
// secret lives only in a private mapping of the search's own, which the search skips; the search
// keeps everything it works with there too (the list of mappings, the window it reads memory
// through, what it found), so it allocates nothing that could land on a freed copy before it is
// read. A test that types the secret must build it from that mapping, one character at a time.

#include <sys/mman.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace signet::testing {

// A secret text masked when the program is compiled (each byte XORed with mask), so that it is
// nowhere in the program in clear; ProcessMemory takes it with the same mask.
template <char mask, std::size_t N> consteval std::array<char, N - 1> maskedSecret(const char (&text)[N]) {
    std::array<char, N - 1> out{};
    for (std::size_t i = 0; i + 1 < N; ++i)
        out[i] = static_cast<char>(text[i] ^ mask);
    return out;
}

class ProcessMemory {
public:
    // Copies of the secret that a search found, by form.
    struct Copies {
        int utf16 = 0;
        int utf8 = 0;
        // One UTF-16 character every few bytes, as records that each hold one character keep it.
        int spread = 0;
        [[nodiscard]] int total() const { return utf16 + utf8 + spread; }
    };

    // The secret is ASCII, handed over masked with mask so that it is in the program in clear
    // nowhere.
    ProcessMemory(const char* masked, std::size_t length, char mask)
        : length_(length) {
        void* area = ::mmap(nullptr, kAreaSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        area_ = area == MAP_FAILED ? nullptr : static_cast<unsigned char*>(area);
        if (!area_ || length_ == 0 || 3 * length_ > kNeedleRoom) {
            length_ = 0;
            return;
        }
        for (std::size_t i = 0; i < length_; ++i) {
            const auto c = static_cast<unsigned char>(masked[i] ^ mask);
            utf8()[i] = c;
            utf16()[2 * i] = c;
            utf16()[2 * i + 1] = 0;
        }
    }
    ~ProcessMemory() {
        if (area_) {
            std::memset(area_, 0, kAreaSize);
            ::munmap(area_, kAreaSize);
        }
    }
    ProcessMemory(const ProcessMemory&) = delete;
    ProcessMemory& operator=(const ProcessMemory&) = delete;

    [[nodiscard]] bool isValid() const { return length_ > 0; }
    [[nodiscard]] std::size_t length() const { return length_; }
    // The secret's i-th character, for typing it.
    [[nodiscard]] char at(std::size_t i) const { return static_cast<char>(utf8()[i]); }

    // Every readable mapping but the search's own; where each copy was found goes to where, when
    // given.
    [[nodiscard]] Copies search(QStringList* where = nullptr) const {
        Copies copies;
        found_ = 0;
        const std::size_t regions = listRegions();
        const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
        if (memory < 0)
            return copies;
        for (std::size_t r = 0; r < regions; ++r) {
            const Region region = this->regions()[r];
            for (std::uintptr_t at = region.begin; at < region.end;) {
                const std::size_t wanted = std::min<std::uintptr_t>(kChunkSize, region.end - at);
                const ssize_t got = ::pread(memory, chunk(), wanted, static_cast<off_t>(at));
                if (got <= 0)
                    break;
                const auto size = static_cast<std::size_t>(got);
                // Consecutive reads overlap by the longest form, so no copy falls between two; a
                // copy counts in the read it starts in.
                const std::size_t overlap = kLongestSpread * length_;
                const bool more = size == wanted && at + size < region.end && size > overlap;
                const std::size_t advance = more ? size - overlap : size;
                searchChunk(size, advance, at, copies);
                std::memset(chunk(), 0, size);
                at += advance;
                if (!more)
                    break;
            }
        }
        ::close(memory);
        if (where) {
            for (std::size_t i = 0; i < found_; ++i)
                *where << QStringLiteral("%1 at 0x%2")
                              .arg(
                                  finds()[i].stride == 0 ? QStringLiteral("UTF-8")
                                  : finds()[i].stride == 2
                                      ? QStringLiteral("UTF-16")
                                      : QStringLiteral("one character every %1 bytes").arg(finds()[i].stride),
                                  QString::number(finds()[i].address, 16));
        }
        return copies;
    }

private:
    struct Region {
        std::uintptr_t begin;
        std::uintptr_t end;
    };
    struct Find {
        std::uintptr_t address;
        std::size_t stride;
    };

    static constexpr std::size_t kNeedleRoom = 4096;
    static constexpr std::size_t kChunkSize = std::size_t(1) << 20;
    static constexpr std::size_t kMapsSize = std::size_t(2) << 20;
    static constexpr std::size_t kMostRegions = 32768;
    static constexpr std::size_t kMostFinds = 1024;
    static constexpr std::size_t kAreaSize =
        kNeedleRoom + kChunkSize + kMapsSize + kMostRegions * sizeof(Region) + kMostFinds * sizeof(Find);
    static constexpr std::size_t kLongestSpread = 64;

    unsigned char* utf8() const { return area_; }
    unsigned char* utf16() const { return area_ + length_; }
    unsigned char* chunk() const { return area_ + kNeedleRoom; }
    char* maps() const { return reinterpret_cast<char*>(chunk() + kChunkSize); }
    Region* regions() const { return reinterpret_cast<Region*>(maps() + kMapsSize); }
    Find* finds() const { return reinterpret_cast<Find*>(regions() + kMostRegions); }

    void add(std::size_t& count, std::uintptr_t begin, std::uintptr_t end) const {
        if (begin < end && count < kMostRegions)
            regions()[count++] = {begin, end};
    }

    // The readable mappings from /proc/self/maps, read and parsed inside the search's own mapping.
    std::size_t listRegions() const {
        std::size_t count = 0;
        const int file = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return 0;
        std::size_t size = 0;
        for (ssize_t got = 0; size < kMapsSize - 1; size += static_cast<std::size_t>(got)) {
            got = ::read(file, maps() + size, kMapsSize - 1 - size);
            if (got <= 0)
                break;
        }
        ::close(file);
        maps()[size] = '\0';
        const auto own = reinterpret_cast<std::uintptr_t>(area_);
        const std::uintptr_t ownEnd = own + kAreaSize;
        for (char* line = maps(); line && *line;) {
            char* next = std::strchr(line, '\n');
            if (next)
                *next++ = '\0';
            char* rest = nullptr;
            const std::uintptr_t begin = std::strtoull(line, &rest, 16);
            const std::uintptr_t end = *rest == '-' ? std::strtoull(rest + 1, &rest, 16) : 0;
            const bool readable = rest && rest[0] == ' ' && rest[1] == 'r';
            const bool special = std::strstr(line, "[vvar]") || std::strstr(line, "[vsyscall]");
            if (readable && !special) {
                // The kernel may have merged the search's own mapping with a neighbour: only the
                // neighbour's part is searched.
                add(count, begin, std::min(end, own));
                add(count, std::max(begin, ownEnd), end);
            }
            line = next;
        }
        std::memset(maps(), 0, size);
        return count;
    }

    void note(std::uintptr_t address, std::size_t stride) const {
        if (found_ < kMostFinds)
            finds()[found_++] = {address, stride};
    }

    // Copies that start before starts.
    void searchChunk(std::size_t size, std::size_t starts, std::uintptr_t base, Copies& copies) const {
        const unsigned char* bytes = chunk();
        for (std::size_t i = 0; i < starts; ++i) {
            if (bytes[i] != utf8()[0])
                continue;
            if (i + length_ <= size && std::memcmp(bytes + i, utf8(), length_) == 0) {
                ++copies.utf8;
                note(base + i, 0);
            }
            for (std::size_t stride = 2; stride <= kLongestSpread; stride += 2) {
                if (i + stride * (length_ - 1) + 2 > size)
                    break;
                bool all = true;
                for (std::size_t k = 0; k < length_ && all; ++k)
                    all = bytes[i + stride * k] == utf16()[2 * k] && bytes[i + stride * k + 1] == 0;
                if (!all)
                    continue;
                ++(stride == 2 ? copies.utf16 : copies.spread);
                note(base + i, stride);
            }
        }
    }

    unsigned char* area_ = nullptr;
    std::size_t length_ = 0;
    mutable std::size_t found_ = 0;
};

} // namespace signet::testing
