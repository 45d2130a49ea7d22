// Keychain items are read back as keyed archives: whatever the stored bytes are, reading either gives
// the top-level data or throws the archive's own error; and what the writer makes reads back.

#include "FuzzSupport.h"

#include "platform/keychain/KeyedArchive.h"

using namespace signet;
using signet::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    try {
        if (const auto top = KeyedArchive::unarchiveTopLevelData(bytes))
            require(KeyedArchive::unarchiveTopLevelData(KeyedArchive::archiveData(*top)) == top,
                    "the data read from an archive archives and reads back");
    } catch (const KeyedArchiveError&) {
    }
    require(KeyedArchive::unarchiveTopLevelData(KeyedArchive::archiveData(bytes)) == bytes,
            "any data archives and reads back");
    require(!KeyedArchive::unarchiveTopLevelData(KeyedArchive::archiveString(fuzz::textOf(data, size))),
            "an archived text is no data object");
    return 0;
}
