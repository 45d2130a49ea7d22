// The textual identity's codec on any text: base 56 decoding refuses long texts before doing any
// arithmetic and gives at most a byte a digit; check characters and layout take any text.

#include "FuzzSupport.h"

#include "identity/Base56SQRL.h"
#include "identity/S4Identity.h"
#include "identity/SQRLIdentityChecksum.h"

using namespace signet;
using signet::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzz::textOf(data, size);
    const Base56SQRL codec;
    const std::optional<QByteArray> decoded = codec.decode(text);
    if (text.size() > Base56SQRL::maximumDecodedLength)
        require(!decoded, "a text beyond the longest identity is refused");
    if (decoded)
        require(decoded->size() <= text.size(), "at most one byte a digit");
    if (const std::optional<QString> checked = SQRLIdentityChecksum::addCheckCharacters(text)) {
        const qsizetype lines =
            (text.size() + SQRLIdentityChecksum::lineLength - 1) / SQRLIdentityChecksum::lineLength;
        require(checked->size() == text.size() + lines, "one check character per line");
    }
    QString laidOut = S4Identity::layOutTextualIdentity(text);
    if (!text.contains(u' ') && !text.contains(u'\n'))
        require(laidOut.remove(u' ').remove(u'\n') == text, "the layout adds only blanks and line breaks");
    return 0;
}
