#pragma once

#include "shared/TkProgress.h"

#include <QString>

namespace signet {

class ByteView;
class S4Type1Record;

// The password check of a type-1 block, and the keeping of its developed password in the
// process-wide Client: held in memory after the check, and sealed into a new biometric record.
struct S4Type1Unlock {
    // True when the held developed password opens the block (no stretching), or when the
    // password does; then, with cache, the developed password is kept. Throws nothing.
    [[nodiscard]] static bool unlock(const S4Type1Record& record, const QString& password, bool cache,
                                     const TkProgress::Ptr& progress = {});
    // The same for a password given as its UTF-8 bytes.
    [[nodiscard]] static bool unlock(const S4Type1Record& record, ByteView password, bool cache,
                                     const TkProgress::Ptr& progress = {});
    // Seals the 32-byte developed password into a new biometric record and stores it through
    // Client; true when the record was made and kept.
    static bool cacheDevelopedPassword(ByteView developedPassword, const TkProgress::Ptr& progress = {});
};

} // namespace signet
