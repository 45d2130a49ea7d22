/*
 * Reads and writes an identity's binary container and its keyed-record form, and builds a new
 * identity from a rescue-code block. The reading constructor picks the form from the total size
 * alone, slices out the blocks and hands each one to its block reader, whose errors propagate.
 * Export joins the header to the blocks of the chosen form, then parses the result again and
 * returns nothing unless that parse succeeds. The textual identity is built on the rescue-code
 * export.
 */
#include "identity/S4Identity.h"

#include "identity/Base56SQRL.h"
#include "identity/KeyedRecord_p.h"
#include "identity/SQRLIdentityChecksum.h"
#include "shared/LogCategories.h"

#include <algorithm>
#include <array>
#include <QUuid>

namespace signet {

namespace {

// End offsets of the fixed blocks: in the password form type 1 then type 2 follow the header, in
// the rescue-code form type 2 follows it directly.
constexpr qsizetype type1End = S4Identity::headerSize + S4Type1Record::binarySize;
constexpr qsizetype type2EndInPasswordForm = type1End + S4Type2Record::binarySize;
constexpr qsizetype type2EndInRescueCodeForm = S4Identity::headerSize + S4Type2Record::binarySize;

// Sizes of the fixed part followed by no type-3 block or one of one to four keys.
bool isFormSize(qsizetype size, qsizetype fixedEnd) {
    // The bytes left after the fixed part must be either none or a size the type-3 reader accepts.
    const qsizetype rest = size - fixedEnd;
    return rest == 0 || S4Type3Record::isAcceptedSize(rest);
}

const QString type1Key = QStringLiteral("type1Record");
const QString type2Key = QStringLiteral("type2Record");
const QString type3Key = QStringLiteral("type3Record");

// A block's object when present; absent for a missing key or null.
std::optional<QJsonObject> blockObject(const QJsonObject& object, const QString& key) {
    // Missing and null both mean "no block", so the absent blocks that toJson leaves out read back
    // as absent; any other non-object value is a TypeMismatch naming the block's key.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isObject()) {
        throw KeyedDecodingError(KeyedDecodingError::Code::TypeMismatch, key);
    }
    return value.toObject();
}

// The tail shared by both forms: the type-2 block, then the type-3 block, each only when present.
// It returns false as soon as one of them cannot be exported, and out may then hold part of the
// result.
bool appendRescueCodeBlocks(const S4Identity& identity, QByteArray& out) {
    if (identity.type2Record) {
        const auto block = identity.type2Record->exportBinary();
        if (!block) {
            return false;
        }
        out += *block;
    }
    if (identity.type3Record) {
        const auto block = identity.type3Record->exportBinary();
        if (!block) {
            return false;
        }
        out += *block;
    }
    return true;
}

} // namespace

QString S4Identity::newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

S4Identity::S4Identity(const QByteArray& data) {
    const qsizetype size = data.size();
    if (size < headerSize) {
        throw ImportError(ImportError::Code::InvalidSize);
    }
    // Raw bytes: the header is never decoded as text.
    if (!std::equal(data.constBegin(), data.constBegin() + headerSize, header)) {
        throw ImportError(ImportError::Code::InvalidHeader);
    }
    qsizetype fixedEnd = 0;
    // The rescue-code form is tried first, so a size that fits both forms is read as the
    // rescue-code form. Each block reader gets exactly its binarySize bytes and throws its own
    // ImportError for bad contents.
    if (isFormSize(size, type2EndInRescueCodeForm)) {
        type2Record = S4Type2Record(data.mid(headerSize, S4Type2Record::binarySize));
        fixedEnd = type2EndInRescueCodeForm;
    } else if (isFormSize(size, type2EndInPasswordForm)) {
        type1Record = S4Type1Record(data.mid(headerSize, S4Type1Record::binarySize));
        type2Record = S4Type2Record(data.mid(type1End, S4Type2Record::binarySize));
        fixedEnd = type2EndInPasswordForm;
    } else {
        throw ImportError(ImportError::Code::InvalidSize);
    }
    // Everything past the fixed part goes whole to the type-3 reader; isFormSize has already
    // checked that size.
    if (size > fixedEnd) {
        type3Record = S4Type3Record(data.mid(fixedEnd));
    }
    // The container holds no identifier, so reading the same bytes twice gives two different
    // uuids.
    uuid = newUuid();
}

S4Identity S4Identity::generate(const S4Type2Record& rescueCodeBlock, const QString& rescueCode,
                                const QString& password, const TkProgress::Ptr& progress,
                                const EnScrypt::Clock& clock) {
    const auto identityUnlockKey = rescueCodeBlock.decrypt(rescueCode, progress);
    if (!identityUnlockKey) {
        throw GenerateError(GenerateError::Code::NoIdentityUnlockLockKey);
    }
    auto passwordBlock =
        S4Type1Record::create(identityUnlockKey->secretKey(), password, true, progress, clock);
    if (!passwordBlock) {
        throw GenerateError(GenerateError::Code::NoType1Record);
    }
    S4Identity identity;
    identity.uuid = newUuid();
    identity.type1Record = std::move(passwordBlock);
    // The rescue-code block is copied as it is; the new identity has no type-3 block.
    identity.type2Record = rescueCodeBlock;
    return identity;
}

// Without a type-1 block the result equals rescueCodeBlocks().
std::optional<QByteArray> S4Identity::passwordBlocks() const {
    QByteArray out;
    if (type1Record) {
        const auto block = type1Record->exportBinary();
        if (!block) {
            return std::nullopt;
        }
        out += *block;
    }
    if (!appendRescueCodeBlocks(*this, out)) {
        return std::nullopt;
    }
    LogCategory::S4Identity().info(
        QStringLiteral("Password Encrypted Identity Backup Size: %1").arg(out.size()));
    return out;
}

std::optional<QByteArray> S4Identity::rescueCodeBlocks() const {
    QByteArray out;
    if (!appendRescueCodeBlocks(*this, out)) {
        return std::nullopt;
    }
    LogCategory::S4Identity().info(
        QStringLiteral("Rescue Code Encrypted Identity Backup Size: %1").arg(out.size()));
    return out;
}

std::optional<QByteArray> S4Identity::exportBinary(bool rescueCodeOnly) const {
    const auto blocks = rescueCodeOnly ? rescueCodeBlocks() : passwordBlocks();
    if (!blocks) {
        return std::nullopt;
    }
    QByteArray out = QByteArray(header, headerSize) + *blocks;
    LogCategory::S4Identity().info(
        QStringLiteral("Identity Backup Size with sqrldata header: %1").arg(out.size()));
    // Written only when it reads back: right size and every block header as the readers want it.
    try {
        // The parsed copy gets its own uuid and is thrown away; any exception, whether from the
        // container checks or from a block reader, becomes nothing.
        const S4Identity readBack(out);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return out;
}

std::optional<QString> S4Identity::textualIdentity() const {
    if (!type2Record && !type3Record) {
        return QString();
    }
    const auto container = exportBinary(true);
    if (!container) {
        return std::nullopt;
    }
    // The "sqrldata" header is cut off before encoding, so only the rescue-code blocks become
    // text.
    const auto checked =
        SQRLIdentityChecksum::addCheckCharacters(Base56SQRL().encode(container->mid(headerSize)));
    if (!checked) {
        return std::nullopt;
    }
    return layOutTextualIdentity(*checked);
}

QString S4Identity::layOutTextualIdentity(const QString& checkedText) {
    QString out;
    // One space per four characters and one break per twenty: 20 characters give 20 + 5 + 1 = 26,
    // the exact output length.
    out.reserve(checkedText.size() + checkedText.size() / 4 + checkedText.size() / 20);
    for (qsizetype i = 0; i < checkedText.size(); ++i) {
        out += checkedText.at(i);
        const qsizetype count = i + 1;
        // count is 1-based. With 22 characters, spaces follow characters 4, 8, 12, 16 and 20, a
        // line break follows the fifth space, and characters 21 and 22 end the text with nothing
        // after them.
        if (count % 4 == 0) {
            out += u' ';
            if (count % 20 == 0) {
                out += u'\n';
            }
        }
    }
    return out;
}

QJsonObject S4Identity::toJson() const {
    QJsonObject object{{QStringLiteral("uuid"), uuid}};
    if (type1Record) {
        object.insert(type1Key, type1Record->toJson());
    }
    if (type2Record) {
        object.insert(type2Key, type2Record->toJson());
    }
    if (type3Record) {
        object.insert(type3Key, type3Record->toJson());
    }
    return object;
}

S4Identity S4Identity::fromJson(const QJsonObject& object) {
    const QString uuidKey = QStringLiteral("uuid");
    // A missing uuid is KeyNotFound and a non-string one is TypeMismatch; unlike the binary
    // reader, this keeps the stored uuid.
    const QJsonValue uuidValue = keyed::require(object, uuidKey);
    if (!uuidValue.isString()) {
        throw KeyedDecodingError(KeyedDecodingError::Code::TypeMismatch, uuidKey);
    }
    S4Identity identity;
    identity.uuid = uuidValue.toString();
    // Each block's fromJson throws KeyedDecodingError for its own fields; the blocks are not
    // checked against one another here.
    if (const auto block = blockObject(object, type1Key)) {
        identity.type1Record = S4Type1Record::fromJson(*block);
    }
    if (const auto block = blockObject(object, type2Key)) {
        identity.type2Record = S4Type2Record::fromJson(*block);
    }
    if (const auto block = blockObject(object, type3Key)) {
        identity.type3Record = S4Type3Record::fromJson(*block);
    }
    return identity;
}

} // namespace signet
