// What a photo's codes lead to, decided without a screen. The input is a code count (its byte
// modulo 4), then for each code a byte of flags (1: bytes present, 2: text present) and the bytes
// and the text, each after a two-byte little-endian length (cut short where the input ends).

#include "FuzzSupport.h"

#include "screens/signin/ScannedCodeRoute.h"

using namespace signet;
using signet::fuzz::require;
using Kind = ScannedCodeRoute::Kind;

namespace {

// Takes the input front to back and never fails: past the end byte() gives 0, so a short input
// still yields its codes, with empty fields.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    QByteArray field() {
        // Little-endian: the bytes 0x05 0x01 give 5 | (1 << 8) = 261.
        const std::size_t length = byte() | (std::size_t{byte()} << 8);
        // The length is clipped to what is left, so a length of 261 with 10 bytes left takes 10.
        // at_ never passes size_, so the subtraction cannot wrap.
        const std::size_t taken = std::min(length, size_ - at_);
        QByteArray bytes(reinterpret_cast<const char*>(data_ + at_), static_cast<qsizetype>(taken));
        at_ += taken;
        return bytes;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A second reading of the bytes, apart from the route's own; a thrown std::exception counts as no
// identity.
bool holdsIdentity(const QByteArray& data) {
    try {
        (void)S4Identity(data);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader reader(data, size);
    // The first byte modulo 4 gives 0 to 3 codes; an empty input gives byte 0 and so no codes.
    std::vector<ScannedCode> codes(reader.byte() % 4);
    for (ScannedCode& code : codes) {
        const std::uint8_t flags = reader.byte();
        // Both fields are read whatever the flags say, so the place of each later code in the
        // input does not depend on this code's flags.
        const QByteArray bytes = reader.field();
        const QByteArray text = reader.field();
        if (flags & 1)
            code.data = bytes;
        if (flags & 2)
            code.string = QString::fromUtf8(text);
    }

    const ScannedCodeRoute route = ScannedCodeRoute::of(codes);
    require(route.identity.has_value() == (route.kind == Kind::ImportIdentity), "an identity only to import");
    require(route.link.has_value() == (route.kind == Kind::SignIn), "a link only to sign in with");
    // With no codes or with several, only the count decides the route, not what the codes hold.
    if (codes.size() != 1) {
        require(route.kind == (codes.empty() ? Kind::NoCode : Kind::SeveralCodes),
                "one code or none is acted on");
        return 0;
    }
    const ScannedCode& code = codes.front();
    const bool identity = code.data && holdsIdentity(*code.data);
    // A code without text is checked as if its text were empty.
    const std::optional<URLComponents> link = sqrlURLComponents(code.string.value_or(QString()));
    switch (route.kind) {
    case Kind::ImportIdentity:
        // The route's identity must still have its password block and must export, outside the
        // rescue-code form, to exactly the scanned bytes.
        require(identity && route.identity->type1Record && route.identity->exportBinary(false) == code.data,
                "the identity imported is the one in the bytes, with its password block");
        break;
    case Kind::RescueCodeOnlyIdentity:
        require(identity, "a rescue-code-only identity is in the bytes");
        break;
    case Kind::UnrecognisedData:
        require(code.data && !identity && !link, "bytes that are neither an identity nor come with a link");
        break;
    case Kind::InvalidLink:
        require(!code.data && !link, "a code without bytes and without a link");
        break;
    case Kind::SignIn:
        // The link must be the code's text as it came, and the bytes, when present, must not hold
        // an identity.
        require(!identity && link && route.link == code.string, "the text of a code without an identity");
        break;
    case Kind::NoCode:
    // A single code must never be routed as none or as several.
    case Kind::SeveralCodes:
        require(false, "one code is routed by what it holds");
    }
    return 0;
}
