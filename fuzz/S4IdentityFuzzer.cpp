// An identity container from outside (a file, a QR code): read it, or refuse it with an error of the
// container or of one of its blocks. What is read writes back as it came, in binary, as a keyed
// record and as the textual identity.

#include "FuzzSupport.h"

#include "identity/S4Identity.h"
#include "identity/SQRLIdentityChecksum.h"

using namespace signet;
using signet::fuzz::require;

namespace {

std::optional<S4Identity> read(const QByteArray& bytes) {
    try {
        return S4Identity(bytes);
    } catch (const S4Identity::ImportError&) {
    } catch (const S4Type1Record::ImportError&) {
    } catch (const S4Type2Record::ImportError&) {
    } catch (const S4Type3Record::ImportError&) {
    }
    return std::nullopt;
}

// The textual identity: base 56 digits with a check character after each line of 19, laid out in
// groups.
void checkTextualIdentity(const S4Identity& identity) {
    const std::optional<QString> text = identity.textualIdentity();
    require(text.has_value(), "an identity read has its textual identity");
    QString checked = *text;
    checked.remove(u' ').remove(u'\n');
    constexpr qsizetype lineLength = SQRLIdentityChecksum::lineLength;
    for (qsizetype start = 0, line = 1; start < checked.size(); start += lineLength + 1, ++line) {
        const QString chunk = checked.mid(start, lineLength + 1);
        require(chunk.size() >= 2, "a line holds digits and its check character");
        require(SQRLIdentityChecksum::checkCharacter(chunk.chopped(1), static_cast<int>(line)) ==
                    chunk.back(),
                "each line ends in its own check character");
    }
    require(S4Identity::layOutTextualIdentity(checked) == *text, "the layout is the documented one");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const std::optional<S4Identity> identity = read(bytes);
    if (!identity)
        return 0;
    const bool rescueCodeForm = !identity->type1Record;
    require(identity->exportBinary(rescueCodeForm) == bytes, "a container read writes back as it came");
    require(S4Identity::fromJson(identity->toJson()).exportBinary(rescueCodeForm) == bytes,
            "its keyed record holds the same container");
    checkTextualIdentity(*identity);
    return 0;
}
