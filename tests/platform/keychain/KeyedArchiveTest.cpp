/*
 * Checks the KeyedArchive reader and writer in three ways. First, data and strings written by
 * archiveData and archiveString are read back through unarchiveTopLevelData. Second, hand-built
 * binary property lists act as archives that store data together with its class. Third, damaged
 * inputs must throw KeyedArchiveError with the expected code. The anonymous-namespace helpers
 * build those lists byte by byte: ascii makes short string objects, bigEndian and refs write
 * fixed-width integers, and assemble adds the header, offset table and 32-byte trailer.
 * malformed_data takes one valid archive of "abc" and patches single fields at offsets counted
 * from its trailer.
 */
#include "platform/keychain/KeyedArchive.h"

#include <QtTest>

using namespace signet;

namespace {

QByteArray ascii(const char* text) {
    const QByteArray bytes(text);
    QByteArray out;
    // ORs the length into the marker byte itself, which holds only for short texts; as the
    // dataRoundTrip rows note, from 15 bytes on the length follows the marker, so every name
    // passed here stays under 15 bytes.
    out.append(static_cast<char>(0x50 | bytes.size()));
    return out + bytes;
}

// Writes the low width bytes of value, most significant first, and drops any higher bytes; for
// example, bigEndian(0x1234, 1) gives the single byte 0x34.
QByteArray bigEndian(quint64 value, int width) {
    QByteArray out;
    for (int i = width - 1; i >= 0; --i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return out;
}

// Lays out hand-written objects as a binary property list: header, objects, offset table and
// trailer, with references of refSize bytes.
QByteArray assemble(const QList<QByteArray>& objects, int refSize) {
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (const auto& object : objects) {
        offsets.append(out.size());
        out.append(object);
    }
    const quint64 table = out.size();
    // Offsets are written 2 bytes wide, so every object must start below 65536 bytes into the
    // list.
    for (const auto offset : offsets) {
        out.append(bigEndian(offset, 2));
    }
    // The 32-byte trailer holds 6 unused zero bytes, offset width 2, refSize, then the object
    // count, the top object (0 here) and the offset table position at 8 bytes each. malformed_data
    // patches these fields at trailer + 7, + 8, + 16 and + 24.
    out.append(QByteArray(6, '\0'));
    out.append(char(2));
    out.append(static_cast<char>(refSize));
    out.append(bigEndian(objects.size(), 8));
    out.append(bigEndian(0, 8));
    out.append(bigEndian(table, 8));
    return out;
}

QByteArray refs(std::initializer_list<int> values, int refSize) {
    QByteArray out;
    for (const int value : values) {
        out.append(bigEndian(value, refSize));
    }
    return out;
}

// A data object archived with its class, as a mutable data object is kept.
QByteArray classArchive(const char* className, int refSize) {
    QList<QByteArray> objects;
    // Object 0 maps the keys in objects 1 to 4 to the values in 5 to 8, and $objects (8) lists
    // objects 11 to 13. Objects 10 and 17 pick entries of that list by position: the data
    // dictionary 12 and the class dictionary 13, whose $classes list names className and NSObject.
    objects << QByteArray("\xD4", 1) + refs({1, 2, 3, 4}, refSize) + refs({5, 6, 7, 8}, refSize) // 0
            << ascii("$version") << ascii("$archiver") << ascii("$top") << ascii("$objects")     // 1-4
            << QByteArray("\x12\x00\x01\x86\xA0", 5)                                             // 5: 100000
            << QByteArray("\x5F\x10\x0F", 3) + "NSKeyedArchiver"                                 // 6
            << QByteArray("\xD1", 1) + refs({9}, refSize) + refs({10}, refSize)                  // 7: $top
            << QByteArray("\xA3", 1) + refs({11, 12, 13}, refSize)                       // 8: $objects
            << ascii("root") << QByteArray("\x80\x01", 2) << ascii("$null")              // 9-11
            << QByteArray("\xD2", 1) + refs({14, 16}, refSize) + refs({15, 17}, refSize) // 12
            << QByteArray("\xD2", 1) + refs({18, 20}, refSize) + refs({19, 21}, refSize) // 13
            << ascii("NS.data") << QByteArray("\x43", 1) + "abc" << ascii("$class")      // 14-16
            << QByteArray("\x80\x02", 2) << ascii("$classname") << ascii(className)      // 17-19
            << ascii("$classes") << QByteArray("\xA2", 1) + refs({19, 22}, refSize)      // 20-21
            << ascii("NSObject");                                                        // 22
    return assemble(objects, refSize);
}

} // namespace

class KeyedArchiveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dataRoundTrip_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short") << QByteArray("abc");
        QTest::newRow("14 bytes, length in the marker") << QByteArray(14, 'x');
        QTest::newRow("15 bytes, length after the marker") << QByteArray(15, 'y');
        QTest::newRow("300 bytes, two-byte length") << QByteArray(300, '\0');
        QTest::newRow("70000 bytes, four-byte offsets") << QByteArray(70000, '\x7f');
    }

    void dataRoundTrip() {
        QFETCH(QByteArray, data);
        // Each row must come back byte for byte; the larger rows push lengths and offsets past
        // their one-byte forms, as the row names say.
        QCOMPARE(KeyedArchive::unarchiveTopLevelData(KeyedArchive::archiveData(data)),
                 std::optional<QByteArray>(data));
    }

    void textTopLevelObjectGivesNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("123456789012345678901234");
        QTest::newRow("utf16") << QStringLiteral("Grüße");
    }

    void textTopLevelObjectGivesNothing() {
        QFETCH(QString, text);
        // A string at the top level is not data, so reading it yields no value rather than
        // throwing.
        QCOMPARE(KeyedArchive::unarchiveTopLevelData(KeyedArchive::archiveString(text)), std::nullopt);
    }

    void dataArchivedWithItsClass_data() {
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<int>("refSize");
        QTest::addColumn<bool>("isData");
        QTest::newRow("mutable data") << QByteArray("NSMutableData") << 1 << true;
        QTest::newRow("data, two-byte references") << QByteArray("NSData") << 2 << true;
        QTest::newRow("other class") << QByteArray("NSString") << 1 << false;
    }

    void dataArchivedWithItsClass() {
        QFETCH(QByteArray, className);
        QFETCH(int, refSize);
        QFETCH(bool, isData);
        // Only the class name and reference width vary: NSData and NSMutableData yield the stored
        // "abc", while any other class yields nothing.
        const auto value = KeyedArchive::unarchiveTopLevelData(classArchive(className.constData(), refSize));
        QCOMPARE(value, isData ? std::optional<QByteArray>("abc") : std::nullopt);
    }

    void malformed_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<KeyedArchiveErrorCode>("code");
        const QByteArray valid = KeyedArchive::archiveData("abc");
        // The last 32 bytes of the archive are the trailer, and the rows below patch its fields at
        // fixed distances from here.
        const qsizetype trailer = valid.size() - 32;
        const auto patched = [&valid](qsizetype at, const QByteArray& with) {
            QByteArray copy = valid;
            copy.replace(at, with.size(), with);
            return copy;
        };
        QTest::newRow("empty") << QByteArray() << KeyedArchiveErrorCode::NotPropertyList;
        QTest::newRow("header only") << QByteArray("bplist00") << KeyedArchiveErrorCode::NotPropertyList;
        QTest::newRow("other header") << patched(0, "xplist00") << KeyedArchiveErrorCode::NotPropertyList;
        QTest::newRow("truncated") << valid.left(valid.size() - 1) << KeyedArchiveErrorCode::NotPropertyList;
        QTest::newRow("no objects") << patched(trailer + 8, bigEndian(0, 8))
                                    << KeyedArchiveErrorCode::NotPropertyList;
        QTest::newRow("huge object count")
            << patched(trailer + 8, bigEndian(Q_UINT64_C(0xFFFFFFFFFFFFFFFF), 8))
            << KeyedArchiveErrorCode::NotPropertyList;
        QTest::newRow("top beyond objects")
            << patched(trailer + 16, bigEndian(1000, 8)) << KeyedArchiveErrorCode::NotPropertyList;
        QTest::newRow("table beyond end")
            << patched(trailer + 24, bigEndian(valid.size(), 8)) << KeyedArchiveErrorCode::NotPropertyList;
        // The byte at trailer + 7 is the reference width, and a width of zero is refused.
        QTest::newRow("reference size zero")
            << patched(trailer + 7, QByteArray(1, '\0')) << KeyedArchiveErrorCode::NotPropertyList;

        // The literal is split because "\x43abc" would read a, b and c as further hex digits of
        // the escape; the position found lets the next two rows overwrite the data object in
        // place.
        const qsizetype dataAt = valid.indexOf(QByteArray("\x43"
                                                          "abc"));
        QTest::newRow("data longer than the list")
            << patched(dataAt, QByteArray("\x4F\x11\xFF\xFF", 4)) << KeyedArchiveErrorCode::MalformedObject;
        QTest::newRow("unknown marker")
            << patched(dataAt, QByteArray("\xF0", 1)) << KeyedArchiveErrorCode::MalformedObject;
        // The last byte of the offset table is the low byte of the final object's offset; in this
        // small archive the high byte is zero, so the offset becomes 1, inside the 8-byte header.
        QTest::newRow("offset into the header")
            << patched(trailer - 1, QByteArray(1, '\x01')) << KeyedArchiveErrorCode::MalformedObject;

        // These three rows keep the property list well formed but break the archive layer: the
        // archiver name, the root key, and the root's position among the three $objects entries.
        QTest::newRow("not an archiver") << patched(valid.indexOf("NSKeyedArchiver"), "NSKeyedArchiveX")
                                         << KeyedArchiveErrorCode::NotKeyedArchive;
        QTest::newRow("no root") << patched(valid.indexOf("root"), "toor")
                                 << KeyedArchiveErrorCode::NotKeyedArchive;
        QTest::newRow("root beyond objects")
            << patched(valid.indexOf(QByteArray("\x80\x01", 2)), QByteArray("\x80\x09", 2))
            << KeyedArchiveErrorCode::NotKeyedArchive;
        // A list whose only object is a plain list, with no archive keys at all, parses but is not
        // a keyed archive.
        QTest::newRow("a plain list")
            << assemble({QByteArray("\xA0", 1)}, 1) << KeyedArchiveErrorCode::NotKeyedArchive;
    }

    void malformed() {
        QFETCH(QByteArray, bytes);
        QFETCH(KeyedArchiveErrorCode, code);
        // The row passes only if KeyedArchiveError is thrown with the row's code; returning
        // normally fails it.
        try {
            (void)KeyedArchive::unarchiveTopLevelData(bytes);
            QFAIL("malformed bytes were read");
        } catch (const KeyedArchiveError& error) {
            QCOMPARE(error.code(), code);
        }
    }
};

QTEST_GUILESS_MAIN(KeyedArchiveTest)
#include "KeyedArchiveTest.moc"
