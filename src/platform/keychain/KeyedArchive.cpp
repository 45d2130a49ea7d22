/*
 * Reads and writes binary property lists in the keyed-archive layout. PropertyList checks the
 * trailer once, then decodes single objects on demand through the offset table. Members of arrays,
 * sets and dictionaries stay as indices, so nested objects are parsed only when object or lookup
 * asks for them, and a reference cycle never loops. unarchiveTopLevelData walks from the top
 * dictionary through "$top" and its "root" UID to an entry of "$objects". Writer builds a fixed
 * thirteen-object archive around one encoded root and emits the header, the objects, the offset
 * table and the trailer in that order.
 */
#include "platform/keychain/KeyedArchive.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace signet {

namespace {

// The trailer is the last 32 bytes: six unused bytes, the offset width, the reference width, then
// the object count, the top index and the table position as 8-byte big-endian numbers. finish
// writes exactly this layout.
constexpr int trailerSize = 32;
// The header is "bplist0" plus one version character; no object or offset table may start inside
// it.
constexpr int headerSize = 8;
// Far above anything a stored item holds; bounds the work a hostile list can ask for.
constexpr std::uint64_t maxObjects = 1u << 16;

// Real and Date are recognised by parse, but their values are not kept.
enum class Kind { Null, Boolean, Integer, Real, Date, Data, String, Uid, Array, Set, Dictionary };

// A decoded object holds copies of its bytes and text, so it stays valid once the list is gone.
// Collection members are kept as unresolved object indices.
struct Object {
    Kind kind = Kind::Null;
    std::uint64_t integer = 0;
    QByteArray data;
    QString string;
    std::vector<std::uint64_t> refs;   // array and set members; dictionary keys
    std::vector<std::uint64_t> values; // dictionary values
};

[[noreturn]] void fail(KeyedArchiveErrorCode code, const char* message) {
    throw KeyedArchiveError(code, QString::fromLatin1(message));
}

class PropertyList {
public:
    // bytes_ is held by reference, so the source array must outlive the list.
    // unarchiveTopLevelData uses the caller's argument, which does.
    explicit PropertyList(const QByteArray& bytes)
        : bytes_(bytes) {
        const auto size = static_cast<std::uint64_t>(bytes_.size());
        // The minimum is 41 bytes: the header, the trailer and one object byte. Any version
        // character after "bplist0" is accepted.
        if (size < headerSize + trailerSize + 1 || !bytes_.startsWith("bplist0")) {
            fail(KeyedArchiveErrorCode::NotPropertyList, "The data is not a binary property list.");
        }
        const std::uint64_t trailer = size - trailerSize;
        offsetSize_ = byteAt(trailer + 6);
        refSize_ = byteAt(trailer + 7);
        count_ = readUnsigned(trailer + 8, 8);
        top_ = readUnsigned(trailer + 16, 8);
        tableOffset_ = readUnsigned(trailer + 24, 8);
        // The checks run left to right, so tableOffset_ > trailer is rejected before trailer -
        // tableOffset_ could wrap. count_ ≤ 65536 and offsetSize_ ≤ 8 keep the product from
        // overflowing. Example: for 100 bytes the trailer starts at 68; a table at 60 with 5
        // entries of width 8 needs 40 bytes, but only 8 remain, so it throws.
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || count_ == 0 ||
            count_ > maxObjects || top_ >= count_ || tableOffset_ < headerSize || tableOffset_ > trailer ||
            count_ * offsetSize_ > trailer - tableOffset_) {
            fail(KeyedArchiveErrorCode::NotPropertyList, "The property list's trailer is not valid.");
        }
    }

    [[nodiscard]] std::uint64_t top() const { return top_; }
    [[nodiscard]] std::uint64_t count() const { return count_; }

    // Each call re-reads the table entry and parses again. Nothing is cached, so repeated lookups
    // cost repeated parsing.
    [[nodiscard]] Object object(std::uint64_t ref) const {
        if (ref >= count_) {
            malformed();
        }
        const std::uint64_t offset = readUnsigned(tableOffset_ + ref * offsetSize_, offsetSize_);
        // Offsets must point into the object area between the header and the offset table, never
        // onto the table or the trailer.
        if (offset < headerSize || offset >= tableOffset_) {
            malformed();
        }
        return parse(offset);
    }

    // The value under a text key of a dictionary object, if any.
    [[nodiscard]] std::optional<Object> lookup(const Object& dictionary, const QString& key) const {
        if (dictionary.kind != Kind::Dictionary) {
            return std::nullopt;
        }
        // Keys are tried in stored order, and the first text key equal to key wins; keys of other
        // kinds are skipped. values[i] exists because parse gives a dictionary as many values as
        // refs.
        for (std::size_t i = 0; i < dictionary.refs.size(); ++i) {
            const Object candidate = object(dictionary.refs[i]);
            if (candidate.kind == Kind::String && candidate.string == key) {
                return object(dictionary.values[i]);
            }
        }
        return std::nullopt;
    }

private:
    [[noreturn]] static void malformed() {
        fail(KeyedArchiveErrorCode::MalformedObject, "An object of the property list is not valid.");
    }

    // Every byte read passes this bound check, so readUnsigned and parse never index outside the
    // array.
    [[nodiscard]] std::uint8_t byteAt(std::uint64_t offset) const {
        if (offset >= static_cast<std::uint64_t>(bytes_.size())) {
            malformed();
        }
        return static_cast<std::uint8_t>(bytes_[static_cast<qsizetype>(offset)]);
    }

    // Reads 1 to 8 bytes as a big-endian number. The second clause compares width with the bytes
    // left instead of adding offset + width, which could wrap. Example: bytes 01 00 at width 2
    // give 256.
    [[nodiscard]] std::uint64_t readUnsigned(std::uint64_t offset, std::uint64_t width) const {
        if (width == 0 || width > 8 || offset > static_cast<std::uint64_t>(bytes_.size()) ||
            width > static_cast<std::uint64_t>(bytes_.size()) - offset) {
            malformed();
        }
        std::uint64_t value = 0;
        for (std::uint64_t i = 0; i < width; ++i) {
            value = (value << 8) | byteAt(offset + i);
        }
        return value;
    }

    // Checks that count items of width bytes fit between offset and the offset table.
    void requireSpan(std::uint64_t offset, std::uint64_t count, std::uint64_t width) const {
        // The check divides instead of multiplying count by width, so a huge count cannot wrap
        // past it. Example: at offset 100, with the table at 120 and width 2, count 10 passes (20
        // / 2 = 10) and count 11 throws.
        if (offset > tableOffset_ || (width != 0 && count > (tableOffset_ - offset) / width)) {
            malformed();
        }
    }

    // The length of a sized object: the marker's low bits, or an integer object after it.
    [[nodiscard]] std::uint64_t length(std::uint8_t info, std::uint64_t& cursor) const {
        // A low nibble of 0x0F means the length follows as an integer object, marker 0x10 to 0x13,
        // 1, 2, 4 or 8 bytes wide. Example: 4F 10 14 yields 20 and moves cursor past the two
        // length bytes.
        if (info != 0x0F) {
            return info;
        }
        const std::uint8_t marker = byteAt(cursor);
        if ((marker >> 4) != 0x1 || (marker & 0x0F) > 3) {
            malformed();
        }
        const std::uint64_t width = std::uint64_t{1} << (marker & 0x0F);
        const std::uint64_t value = readUnsigned(cursor + 1, width);
        cursor += 1 + width;
        return value;
    }

    // Decodes only the object at offset; member references are range-checked but not followed.
    [[nodiscard]] Object parse(std::uint64_t offset) const {
        const std::uint8_t marker = byteAt(offset);
        const std::uint8_t type = marker >> 4;
        const std::uint8_t info = marker & 0x0F;
        std::uint64_t cursor = offset + 1;
        Object result;
        switch (type) {
        // Marker 0x00 stays Null, and 0x08 and 0x09 become Boolean 0 and 1. Any other marker with
        // this type nibble throws.
        case 0x0:
            if (marker == 0x08 || marker == 0x09) {
                result.kind = Kind::Boolean;
                result.integer = marker == 0x09 ? 1 : 0;
            } else if (marker != 0x00) {
                malformed();
            }
            return result;
        // The integer is read unsigned from 1 << info bytes (1, 2, 4 or 8), with no sign
        // extension.
        case 0x1: {
            if (info > 3) {
                malformed();
            }
            result.kind = Kind::Integer;
            result.integer = readUnsigned(cursor, std::uint64_t{1} << info);
            return result;
        }
        // A real of 4 or 8 bytes, or a date of 8 bytes, is only checked to fit before the offset
        // table.
        case 0x2:
            if (info != 2 && info != 3) {
                malformed();
            }
            requireSpan(cursor, 1, std::uint64_t{1} << info);
            result.kind = Kind::Real;
            return result;
        case 0x3:
            if (info != 3) {
                malformed();
            }
            requireSpan(cursor, 1, 8);
            result.kind = Kind::Date;
            return result;
        case 0x4: {
            const std::uint64_t size = length(info, cursor);
            requireSpan(cursor, size, 1);
            result.kind = Kind::Data;
            result.data = bytes_.mid(static_cast<qsizetype>(cursor), static_cast<qsizetype>(size));
            return result;
        }
        // One byte per character. Bytes above 0x7F throw, so the Latin-1 conversion gives the same
        // text as ASCII.
        case 0x5: {
            const std::uint64_t size = length(info, cursor);
            requireSpan(cursor, size, 1);
            result.kind = Kind::String;
            const QByteArray ascii = bytes_.mid(static_cast<qsizetype>(cursor), static_cast<qsizetype>(size));
            for (const char c : ascii) {
                if (static_cast<unsigned char>(c) > 0x7F) {
                    malformed();
                }
            }
            result.string = QString::fromLatin1(ascii);
            return result;
        }
        // units counts 2-byte big-endian code units, not bytes, so the span check uses width 2.
        case 0x6: {
            const std::uint64_t units = length(info, cursor);
            requireSpan(cursor, units, 2);
            result.kind = Kind::String;
            QString text;
            text.reserve(static_cast<qsizetype>(units));
            for (std::uint64_t i = 0; i < units; ++i) {
                text.append(QChar(static_cast<char16_t>(readUnsigned(cursor + 2 * i, 2))));
            }
            result.string = text;
            return result;
        }
        // The low nibble is the width minus one; widths above 8 bytes throw in readUnsigned.
        case 0x8:
            result.kind = Kind::Uid;
            result.integer = readUnsigned(cursor, std::uint64_t{info} + 1);
            return result;
        case 0xA:
        case 0xC:
        case 0xD: {
            const std::uint64_t size = length(info, cursor);
            const std::uint64_t refCount = type == 0xD ? 2 : 1;
            // The member count is capped at twice the object count before any vector grows, so a
            // forged length cannot ask for a huge allocation. A dictionary then needs size * 2
            // references, keys first and values after.
            if (size > count_ * 2) {
                malformed();
            }
            requireSpan(cursor, size * refCount, refSize_);
            result.kind = type == 0xA ? Kind::Array : (type == 0xC ? Kind::Set : Kind::Dictionary);
            for (std::uint64_t i = 0; i < size; ++i) {
                result.refs.push_back(readUnsigned(cursor + i * refSize_, refSize_));
            }
            if (type == 0xD) {
                const std::uint64_t valuesAt = cursor + size * refSize_;
                for (std::uint64_t i = 0; i < size; ++i) {
                    result.values.push_back(readUnsigned(valuesAt + i * refSize_, refSize_));
                }
            }
            // Every member index must name an existing object, so object() on a member never takes
            // its ref >= count_ branch.
            for (const std::uint64_t ref : result.refs) {
                if (ref >= count_) {
                    malformed();
                }
            }
            for (const std::uint64_t ref : result.values) {
                if (ref >= count_) {
                    malformed();
                }
            }
            return result;
        }
        // Any other type nibble, such as 0x7, 0x9, 0xB, 0xE or 0xF, is not understood.
        default:
            malformed();
        }
    }

    const QByteArray& bytes_;
    std::uint64_t offsetSize_ = 0;
    std::uint64_t refSize_ = 0;
    std::uint64_t count_ = 0;
    std::uint64_t top_ = 0;
    std::uint64_t tableOffset_ = 0;
};

// Used for structural mismatches in bytes that did parse as a property list.
[[noreturn]] void notArchive() {
    fail(KeyedArchiveErrorCode::NotKeyedArchive, "The property list is not a keyed archive.");
}

// Writes a binary property list whose objects reference each other by one-byte indices.
class Writer {
public:
    // Returns the object's index as a one-byte reference. archiveRoot adds thirteen objects,
    // indices 0 to 12, which fit.
    std::uint8_t add(QByteArray encoded) {
        objects_.push_back(std::move(encoded));
        return static_cast<std::uint8_t>(objects_.size() - 1);
    }

    // Sizes below 15 go in the marker's low nibble. Larger ones set the nibble to 0x0F and follow
    // with an integer object, which length() reads back. Example: 20 bytes of data start with 4F
    // 10 14.
    static QByteArray sized(std::uint8_t type, std::uint64_t size) {
        QByteArray out;
        if (size < 0x0F) {
            out.append(static_cast<char>((type << 4) | size));
            return out;
        }
        out.append(static_cast<char>((type << 4) | 0x0F));
        out.append(integer(size));
        return out;
    }

    // Picks the smallest of 1, 2, 4 or 8 bytes that holds value. Example: 100000 is at least 65536
    // but below 2^32, so power is 2, and the output is marker 12 and four bytes.
    static QByteArray integer(std::uint64_t value) {
        int power = 0;
        while (power < 3 && value >= (std::uint64_t{1} << (8 << power))) {
            ++power;
        }
        QByteArray out;
        out.append(static_cast<char>(0x10 | power));
        const int width = 1 << power;
        for (int i = width - 1; i >= 0; --i) {
            out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
        return out;
    }

    // Pure ASCII text takes one byte per character (type 5). Any other text is written as
    // big-endian UTF-16 units (type 6), with the size counting units, as parse expects.
    static QByteArray string(const QString& text) {
        bool ascii = true;
        for (const QChar c : text) {
            ascii = ascii && c.unicode() < 0x80;
        }
        if (ascii) {
            return sized(0x5, static_cast<std::uint64_t>(text.size())) + text.toLatin1();
        }
        QByteArray out = sized(0x6, static_cast<std::uint64_t>(text.size()));
        for (const QChar c : text) {
            out.append(static_cast<char>(c.unicode() >> 8));
            out.append(static_cast<char>(c.unicode() & 0xFF));
        }
        return out;
    }

    static QByteArray data(const QByteArray& bytes) {
        return sized(0x4, static_cast<std::uint64_t>(bytes.size())) + bytes;
    }

    // Only one-byte UIDs are written: marker 0x80 with width 1.
    static QByteArray uid(std::uint8_t value) {
        QByteArray out;
        out.append(static_cast<char>(0x80));
        out.append(static_cast<char>(value));
        return out;
    }

    static QByteArray array(const std::vector<std::uint8_t>& refs) {
        QByteArray out = sized(0xA, refs.size());
        for (const auto ref : refs) {
            out.append(static_cast<char>(ref));
        }
        return out;
    }

    // All keys are written before all values, the layout parse reads for type 0xD.
    static QByteArray dictionary(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& entries) {
        QByteArray out = sized(0xD, entries.size());
        for (const auto& entry : entries) {
            out.append(static_cast<char>(entry.first));
        }
        for (const auto& entry : entries) {
            out.append(static_cast<char>(entry.second));
        }
        return out;
    }

    // Fills a slot that add reserved, once its members' indices are known. archiveRoot uses this
    // for the top dictionary at index 0.
    void setObject(std::uint8_t ref, QByteArray encoded) { objects_[ref] = std::move(encoded); }

    // Objects are laid end to end after the 8-byte header, and the start of each is recorded.
    [[nodiscard]] QByteArray finish(std::uint8_t top) const {
        QByteArray out("bplist00");
        std::vector<std::uint64_t> offsets;
        for (const auto& object : objects_) {
            offsets.push_back(static_cast<std::uint64_t>(out.size()));
            out.append(object);
        }
        const auto tableOffset = static_cast<std::uint64_t>(out.size());
        // The offset width doubles through 1, 2, 4 and 8 until the table's position fits. Every
        // object offset is smaller than that position, so all offsets fit. Example: a table at 300
        // needs 2 bytes.
        int offsetSize = 1;
        while (offsetSize < 8 && tableOffset >= (std::uint64_t{1} << (8 * offsetSize))) {
            offsetSize *= 2;
        }
        for (const auto offset : offsets) {
            for (int i = offsetSize - 1; i >= 0; --i) {
                out.append(static_cast<char>((offset >> (8 * i)) & 0xFF));
            }
        }
        const auto appendBig = [&out](std::uint64_t value) {
            for (int i = 7; i >= 0; --i) {
                out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
            }
        };
        // This is the same 32-byte trailer the reader checks. The reference width is fixed at 1 to
        // match the one-byte indices.
        out.append(QByteArray(6, '\0'));
        out.append(static_cast<char>(offsetSize));
        out.append(static_cast<char>(1));
        appendBig(objects_.size());
        appendBig(top);
        appendBig(tableOffset);
        return out;
    }

private:
    std::vector<QByteArray> objects_;
};

// Index 0 is reserved first so the top dictionary is object 0, but it is filled last. "$objects"
// holds "$null" and then the root, so UID 1 under "root" names the root.
QByteArray archiveRoot(QByteArray encodedRoot) {
    Writer writer;
    const auto top = writer.add({});
    const auto archiverKey = writer.add(Writer::string(QStringLiteral("$archiver")));
    const auto objectsKey = writer.add(Writer::string(QStringLiteral("$objects")));
    const auto topKey = writer.add(Writer::string(QStringLiteral("$top")));
    const auto versionKey = writer.add(Writer::string(QStringLiteral("$version")));
    const auto archiver = writer.add(Writer::string(QStringLiteral("NSKeyedArchiver")));
    const auto version = writer.add(Writer::integer(100000));
    const auto null = writer.add(Writer::string(QStringLiteral("$null")));
    const auto root = writer.add(std::move(encodedRoot));
    const auto objects = writer.add(Writer::array({null, root}));
    const auto rootKey = writer.add(Writer::string(QStringLiteral("root")));
    const auto rootUid = writer.add(Writer::uid(1));
    const auto topDictionary = writer.add(Writer::dictionary({{rootKey, rootUid}}));
    writer.setObject(top, Writer::dictionary({{archiverKey, archiver},
                                              {objectsKey, objects},
                                              {topKey, topDictionary},
                                              {versionKey, version}}));
    return writer.finish(top);
}

} // namespace

// The top object's "$archiver" must be "NSKeyedArchiver", "$objects" an array and "$top" a
// dictionary, or else it throws NotKeyedArchive. "$version" is not checked.
std::optional<QByteArray> KeyedArchive::unarchiveTopLevelData(const QByteArray& archive) {
    const PropertyList list(archive);
    const Object top = list.object(list.top());
    const std::optional<Object> archiver = list.lookup(top, QStringLiteral("$archiver"));
    const std::optional<Object> objects = list.lookup(top, QStringLiteral("$objects"));
    const std::optional<Object> topEntries = list.lookup(top, QStringLiteral("$top"));
    if (!archiver || archiver->kind != Kind::String || archiver->string != QLatin1String("NSKeyedArchiver") ||
        !objects || objects->kind != Kind::Array || !topEntries || topEntries->kind != Kind::Dictionary) {
        notArchive();
    }
    const std::optional<Object> rootUid = list.lookup(*topEntries, QStringLiteral("root"));
    // A missing or out-of-range root UID throws. The same faults in "$class" below only give
    // nothing.
    if (!rootUid || rootUid->kind != Kind::Uid || rootUid->integer >= objects->refs.size()) {
        notArchive();
    }
    const Object root = list.object(objects->refs[rootUid->integer]);
    // A bare data root, as archiveData writes it, is returned directly.
    if (root.kind == Kind::Data) {
        return root.data;
    }
    // A root of any other kind gives nothing. archiveString's text root ends here, so unarchiving
    // archiveString's output returns no bytes.
    if (root.kind != Kind::Dictionary) {
        return std::nullopt;
    }
    // A data object archived with its class: {"$class": UID, "NS.data": bytes}.
    const std::optional<Object> classUid = list.lookup(root, QStringLiteral("$class"));
    if (!classUid || classUid->kind != Kind::Uid || classUid->integer >= objects->refs.size()) {
        return std::nullopt;
    }
    // lookup on a non-dictionary returns nothing, so a class entry of any other kind ends in
    // nothing below.
    const Object classInfo = list.object(objects->refs[classUid->integer]);
    const std::optional<Object> className = list.lookup(classInfo, QStringLiteral("$classname"));
    if (!className || className->kind != Kind::String ||
        (className->string != QLatin1String("NSData") &&
         className->string != QLatin1String("NSMutableData"))) {
        return std::nullopt;
    }
    const std::optional<Object> bytes = list.lookup(root, QStringLiteral("NS.data"));
    if (!bytes || bytes->kind != Kind::Data) {
        return std::nullopt;
    }
    return bytes->data;
}

QByteArray KeyedArchive::archiveData(const QByteArray& data) {
    return archiveRoot(Writer::data(data));
}

QByteArray KeyedArchive::archiveString(const QString& text) {
    return archiveRoot(Writer::string(text));
}

} // namespace signet
