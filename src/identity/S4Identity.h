#pragma once

#include "identity/EnScrypt.h"
#include "identity/S4Type1Record.h"
#include "identity/S4Type2Record.h"
#include "identity/S4Type3Record.h"
#include "shared/TkProgress.h"

#include <optional>
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <stdexcept>

namespace signet {

// One identity: a local identifier and up to three S4 blocks. Its binary container is the header
// "sqrldata" followed by the blocks back to back, found by the container's total size alone:
// password form (type 1, type 2, optional type 3) or rescue-code form (type 2, optional type 3).
class S4Identity {
public:
    class ImportError : public std::runtime_error {
    public:
        enum class Code { InvalidSize, InvalidHeader };
        explicit ImportError(Code code)
            : std::runtime_error(code == Code::InvalidSize ? "identity container: invalid size"
                                                           : "identity container: invalid header")
            , code_(code) {}
        [[nodiscard]] Code code() const noexcept { return code_; }

    private:
        Code code_;
    };

    class GenerateError : public std::runtime_error {
    public:
        enum class Code { NoIdentityLockKey, NoIdentityUnlockLockKey, NoType1Record };
        explicit GenerateError(Code code)
            : std::runtime_error(describe(code))
            , code_(code) {}
        [[nodiscard]] Code code() const noexcept { return code_; }

    private:
        static const char* describe(Code code) {
            switch (code) {
            case Code::NoIdentityLockKey:
                return "no identity lock key";
            case Code::NoIdentityUnlockLockKey:
                return "the rescue code does not open the rescue-code block";
            case Code::NoType1Record:
                return "the password block could not be made";
            }
            return "identity generation failed";
        }
        Code code_;
    };

    static inline constexpr char header[] = "sqrldata";
    static inline constexpr qsizetype headerSize = 8;

    QString uuid;
    std::optional<S4Type1Record> type1Record;
    std::optional<S4Type2Record> type2Record;
    std::optional<S4Type3Record> type3Record;

    S4Identity() = default;
    // Reads either container form; throws ImportError or the error of a block reader. The
    // identity gets a fresh uuid.
    explicit S4Identity(const QByteArray& data);

    // A new identity from the rescue-code block, its rescue code and the new password. Throws
    // GenerateError. Takes two key stretchings; run it off the main thread.
    [[nodiscard]] static S4Identity generate(const S4Type2Record& type2Record, const QString& rescueCode,
                                             const QString& password, const TkProgress::Ptr& progress = {},
                                             const EnScrypt::Clock& clock = {});

    // The container; nothing when a block cannot be written as it is or the result is not a
    // container the reader takes, so that no damaged backup is ever written.
    [[nodiscard]] std::optional<QByteArray> exportBinary(bool rescueCodeOnly) const;
    // The blocks of each form without the header; nothing when a block cannot be written.
    [[nodiscard]] std::optional<QByteArray> passwordBlocks() const;
    [[nodiscard]] std::optional<QByteArray> rescueCodeBlocks() const;

    // The rescue-code form's blocks in base 56 with check characters, in groups of four and lines
    // of twenty. Empty without type-2 and type-3 blocks; nothing when they cannot be written as
    // a container the reader takes.
    [[nodiscard]] std::optional<QString> textualIdentity() const;
    // The layout step: a space after every fourth character, and a line break after the space
    // that follows every twentieth.
    [[nodiscard]] static QString layOutTextualIdentity(const QString& checkedText);

    // Keyed-record form; decoding throws KeyedDecodingError.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static S4Identity fromJson(const QJsonObject& object);

    // A version 4 UUID in its 36-character upper-case form.
    [[nodiscard]] static QString newUuid();
};

} // namespace signet
