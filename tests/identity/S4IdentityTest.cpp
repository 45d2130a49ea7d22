/*
 * Tests the identity container reader and its three block readers, the binary, textual and keyed
 * (JSON) exports, identity generation, and how the readers and Base56 decoder cope with random
 * input. Byte images come from the fixture builders type1Bytes, type2Bytes, type3Bytes and
 * container; the sizes the tests rely on are 125 bytes for type 1, 73 for type 2, 22 plus 32 per
 * key for type 3, and an 8-byte header. outcome turns a reader's failure into a short string such
 * as "type3/LenthFieldInvalid", so data rows can name both the reader and the error code. The
 * generate tests install a developed-password cache callback and clear it before leaving, because
 * the callback captures locals by reference.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include "identity/Base56SQRL.h"
#include "identity/Digests.h"
#include "identity/KeyedDecodingError.h"
#include "identity/S4Identity.h"
#include "identity/SQRLIdentityChecksum.h"
#include "identity/SQRLKey.h"
#include "S4Fixtures.h"

using namespace signet;
using namespace signet::testing;

namespace {

// Returns an empty string for a value outside the listed codes, which would make any row comparing
// against it fail.
QString codeName(S4ImportErrorCode code) {
    switch (code) {
    case S4ImportErrorCode::InvalidTotalLength:
        return QStringLiteral("InvalidTotalLength");
    case S4ImportErrorCode::LenthFieldInvalid:
        return QStringLiteral("LenthFieldInvalid");
    case S4ImportErrorCode::TypeFieldInvalid:
        return QStringLiteral("TypeFieldInvalid");
    case S4ImportErrorCode::RecordPartLengthInvalid:
        return QStringLiteral("RecordPartLengthInvalid");
    case S4ImportErrorCode::InvalidData:
        return QStringLiteral("InvalidData");
    }
    return {};
}

// "ok", or which reader refused the bytes and why.
template <typename Read> QString outcome(Read read) {
    // Only the four import error types are caught; any other exception escapes and fails the test,
    // and a read that returns normally counts as "ok".
    try {
        read();
        return QStringLiteral("ok");
    } catch (const S4Type1Record::ImportError& e) {
        return QStringLiteral("type1/") + codeName(e.code());
    } catch (const S4Type2Record::ImportError& e) {
        return QStringLiteral("type2/") + codeName(e.code());
    } catch (const S4Type3Record::ImportError& e) {
        return QStringLiteral("type3/") + codeName(e.code());
    } catch (const S4Identity::ImportError& e) {
        // Any container error code other than InvalidSize is reported as InvalidHeader.
        return e.code() == S4Identity::ImportError::Code::InvalidSize
                   ? QStringLiteral("container/InvalidSize")
                   : QStringLiteral("container/InvalidHeader");
    }
}

// Any reader name other than type1, type2 or type3 runs the container reader, so data rows simply
// use "container".
QString readOutcome(const QString& reader, const QByteArray& bytes) {
    if (reader == u"type1") {
        return outcome([&] { (void)S4Type1Record(bytes); });
    }
    if (reader == u"type2") {
        return outcome([&] { (void)S4Type2Record(bytes); });
    }
    if (reader == u"type3") {
        return outcome([&] { (void)S4Type3Record(bytes); });
    }
    return outcome([&] { (void)S4Identity(bytes); });
}

// An identity with all three blocks, read from a container image.
S4Identity fullIdentity() {
    // 8 + 125 + 73 + 86 = 292 bytes: the password form with two previous keys.
    return S4Identity(container(type1Bytes() + type2Bytes() + type3Bytes(2)));
}

} // namespace

class S4IdentityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readerErrors_data();
    void readerErrors();
    void containerForms_data();
    void containerForms();
    void type1FailureStopsBeforeType2();
    void blocksLandAtTheirOffsets();
    void readingTwiceGivesNewUuids();
    void binaryRoundTrip_data();
    void binaryRoundTrip();
    void exportForms();
    void exportRefusesWhatTheReaderWouldRefuse_data();
    void exportRefusesWhatTheReaderWouldRefuse();
    void layout_data();
    void layout();
    void textualIdentity();
    void keyedRecordRoundTrip();
    void keyedRecordCases_data();
    void keyedRecordCases();
    void generate();
    void generateWithWrongRescueCode();
    void fuzzReaders();
};

void S4IdentityTest::readerErrors_data() {
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    // type1Bytes takes the length field, type field, header length and actual byte count in that
    // order, as the row names show; its defaults give an accepted 125-byte block.
    QTest::newRow("type1: 124 bytes") << "type1" << type1Bytes(125, 1, 45, 124) << "type1/InvalidTotalLength";
    QTest::newRow("type1: 126 bytes") << "type1" << type1Bytes(125, 1, 45, 126) << "type1/InvalidTotalLength";
    QTest::newRow("type1: empty") << "type1" << QByteArray() << "type1/InvalidTotalLength";
    QTest::newRow("type1: length field 124") << "type1" << type1Bytes(124) << "type1/LenthFieldInvalid";
    QTest::newRow("type1: type field 2") << "type1" << type1Bytes(125, 2) << "type1/TypeFieldInvalid";
    QTest::newRow("type1: header length 44")
        << "type1" << type1Bytes(125, 1, 44) << "type1/RecordPartLengthInvalid";
    // Zero in every field still reports the length field, so that check comes first; the next row
    // shows the type field is checked before the header length.
    QTest::newRow("type1: length checked before type")
        << "type1" << type1Bytes(0, 0, 0) << "type1/LenthFieldInvalid";
    QTest::newRow("type1: type checked before header")
        << "type1" << type1Bytes(125, 3, 0) << "type1/TypeFieldInvalid";
    QTest::newRow("type1: valid") << "type1" << type1Bytes() << "ok";

    QTest::newRow("type2: 72 bytes") << "type2" << type2Bytes(73, 2, 72) << "type2/InvalidTotalLength";
    QTest::newRow("type2: 74 bytes") << "type2" << type2Bytes(73, 2, 74) << "type2/InvalidTotalLength";
    QTest::newRow("type2: length field 72") << "type2" << type2Bytes(72) << "type2/LenthFieldInvalid";
    QTest::newRow("type2: type field 1") << "type2" << type2Bytes(73, 1) << "type2/TypeFieldInvalid";
    QTest::newRow("type2: valid") << "type2" << type2Bytes() << "ok";

    // One key makes a 54-byte block, and type3Bytes(k) is 22 + 32·k bytes: 182 for five keys, 22
    // for none, and both are refused on total size.
    QTest::newRow("type3: 53 bytes") << "type3" << type3Bytes(1).left(53) << "type3/InvalidTotalLength";
    QTest::newRow("type3: 55 bytes") << "type3" << type3Bytes(1) + '\0' << "type3/InvalidTotalLength";
    QTest::newRow("type3: 182 bytes (5 keys)") << "type3" << type3Bytes(5) << "type3/InvalidTotalLength";
    QTest::newRow("type3: 22 bytes (no key)") << "type3" << type3Bytes(0) << "type3/InvalidTotalLength";
    QTest::newRow("type3: length field 55") << "type3" << type3Bytes(1, 55) << "type3/LenthFieldInvalid";
    QTest::newRow("type3: length field 182") << "type3" << type3Bytes(4, 182) << "type3/LenthFieldInvalid";
    QTest::newRow("type3: type field 2") << "type3" << type3Bytes(1, 54, 2) << "type3/TypeFieldInvalid";
    // 86 is an accepted size for two keys, but the field must match the bytes actually given.
    QTest::newRow("type3: length field names another size")
        << "type3" << type3Bytes(1, 86) << "type3/LenthFieldInvalid";
    QTest::newRow("type3: one bit of the length flipped (54 to 118)")
        << "type3" << type3Bytes(1, 118) << "type3/LenthFieldInvalid";
    QTest::newRow("type3: two keys under a length of one")
        << "type3" << type3Bytes(2, 54) << "type3/LenthFieldInvalid";
    // The accepted sizes are 54, 86, 118 and 150 bytes.
    for (int keys = 1; keys <= 4; ++keys) {
        QTest::addRow("type3: %d keys", keys) << "type3" << type3Bytes(keys) << "ok";
    }

    // The header is the eight bytes "sqrldata"; seven bytes cannot hold it.
    QTest::newRow("container: 7 bytes") << "container" << QByteArray("sqrldat") << "container/InvalidSize";
    QTest::newRow("container: header alone") << "container" << container({}) << "container/InvalidSize";
    QTest::newRow("container: upper-case header")
        << "container" << QByteArray("SQRLDATA") + type2Bytes() << "container/InvalidHeader";
    QTest::newRow("container: header not UTF-8")
        << "container" << QByteArray("\xff\xfe\xc0\x80sqrl") + type2Bytes() << "container/InvalidHeader";
    // Eight bytes is a refused size, yet the wrong header is what gets reported, so the header is
    // compared first.
    QTest::newRow("container: header checked before size")
        << "container" << QByteArray("sqrldatx") << "container/InvalidHeader";
    // Neither 228 = 8 + 125 + 73 + 22 nor 388 = 8 + 125 + 73 + 182 is among the accepted container
    // sizes.
    QTest::newRow("container: 228 bytes (type-3 without keys)")
        << "container" << container(type1Bytes() + type2Bytes() + type3Bytes(0)) << "container/InvalidSize";
    QTest::newRow("container: 388 bytes (type-3 with five keys)")
        << "container" << container(type1Bytes() + type2Bytes() + type3Bytes(5)) << "container/InvalidSize";
    // 81 bytes is the rescue-code form; one extra byte matches no form.
    QTest::newRow("container: 82 bytes")
        << "container" << container(type2Bytes()) + 'x' << "container/InvalidSize";
    QTest::newRow("container: type-1 error passed on")
        << "container" << container(type1Bytes(125, 9) + type2Bytes()) << "type1/TypeFieldInvalid";
    QTest::newRow("container: type-2 error passed on")
        << "container" << container(type2Bytes(72)) << "type2/LenthFieldInvalid";
    QTest::newRow("container: type-3 error passed on")
        << "container" << container(type2Bytes() + type3Bytes(1, 54, 4)) << "type3/TypeFieldInvalid";
    // 135 = 81 + 54 is the rescue form with one key, so the first 54 bytes of a type-2 image go to
    // the type-3 reader, which refuses their length field.
    QTest::newRow("container: blocks found by size, not their fields")
        << "container" << container(type2Bytes() + type2Bytes().left(54)) << "type3/LenthFieldInvalid";
    // 292 bytes is an accepted size, so the two-key block reaches the type-3 reader, which finds
    // that its length field of 54 does not match 86 bytes.
    QTest::newRow("container: 32 bytes behind a type-3 block of one key")
        << "container" << container(type1Bytes() + type2Bytes() + type3Bytes(2, 54))
        << "type3/LenthFieldInvalid";
}

void S4IdentityTest::readerErrors() {
    QFETCH(QString, reader);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(readOutcome(reader, bytes), expected);
}

void S4IdentityTest::containerForms_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("type1");
    QTest::addColumn<int>("type3Keys");

    QTest::newRow("81: rescue code form") << container(type2Bytes()) << false << 0;
    for (int keys = 1; keys <= 4; ++keys) {
        const QByteArray bytes = container(type2Bytes() + type3Bytes(keys));
        // The row names carry the container size: 135, 167, 199 and 231 for one to four keys here,
        // 260 to 356 in the password form below.
        QTest::addRow("%lld: rescue code form, %d keys", static_cast<long long>(bytes.size()), keys)
            << bytes << false << keys;
    }
    QTest::newRow("206: password form") << container(type1Bytes() + type2Bytes()) << true << 0;
    for (int keys = 1; keys <= 4; ++keys) {
        const QByteArray bytes = container(type1Bytes() + type2Bytes() + type3Bytes(keys));
        QTest::addRow("%lld: password form, %d keys", static_cast<long long>(bytes.size()), keys)
            << bytes << true << keys;
    }
}

void S4IdentityTest::containerForms() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, type1);
    QFETCH(int, type3Keys);
    const S4Identity identity(bytes);
    // type1Record and type3Record are optionals, present only when the image carried that block; a
    // type-3 block exists only with at least one key.
    QCOMPARE(identity.type1Record.has_value(), type1);
    QVERIFY(identity.type2Record);
    QCOMPARE(identity.type3Record.has_value(), type3Keys > 0);
    if (type3Keys > 0) {
        QCOMPARE(static_cast<int>(identity.type3Record->previousIdentites.size()), type3Keys);
    }
}

void S4IdentityTest::type1FailureStopsBeforeType2() {
    // Both blocks are broken; the type-1 block is read first and its error is the one reported.
    QCOMPARE(readOutcome(QStringLiteral("container"), container(type1Bytes(124) + type2Bytes(73, 5))),
             QStringLiteral("type1/LenthFieldInvalid"));
}

void S4IdentityTest::blocksLandAtTheirOffsets() {
    const QByteArray t1 = type1Bytes();
    const QByteArray t2 = type2Bytes();
    const QByteArray t3 = type3Bytes(3);
    const S4Identity identity(container(t1 + t2 + t3));
    QCOMPARE(identity.type1Record, S4Type1Record(t1));
    QCOMPARE(identity.type2Record, S4Type2Record(t2));
    QCOMPARE(identity.type3Record, S4Type3Record(t3));
    // string() is the lower-case hex of the bytes: the IV sits at bytes 6 to 17 of the type-1
    // block, the encrypted unlock key at 25 to 56 of the type-2 block, and previous key k at 6 +
    // 32·k of the type-3 block.
    QCOMPARE(identity.type1Record->aesgcmIV.string(), t1.mid(6, 12).toHex());
    QCOMPARE(identity.type2Record->encryptedIdentityUnlockKey.string(), t2.mid(25, 32).toHex());
    QCOMPARE(identity.type3Record->previousIdentites.at(2).string(), t3.mid(6 + 64, 32).toHex());
}

void S4IdentityTest::readingTwiceGivesNewUuids() {
    const QByteArray bytes = container(type1Bytes() + type2Bytes() + type3Bytes(1));
    const S4Identity first(bytes);
    const S4Identity second(bytes);
    QCOMPARE(first.type1Record, second.type1Record);
    QCOMPARE(first.type2Record, second.type2Record);
    QCOMPARE(first.type3Record, second.type3Record);
    // The records compare equal, but each read draws a fresh uuid, in upper-case version-4 form
    // with a variant digit from 8 to B.
    QVERIFY(first.uuid != second.uuid);
    const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    QVERIFY2(form.match(first.uuid).hasMatch(), qPrintable(first.uuid));
}

void S4IdentityTest::binaryRoundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("rescueCodeOnly");
    // The flag matches each input's form, so the export must reproduce the input byte for byte.
    QTest::newRow("rescue code form") << container(type2Bytes()) << true;
    QTest::newRow("rescue code form with type 3") << container(type2Bytes() + type3Bytes(4)) << true;
    QTest::newRow("password form") << container(type1Bytes() + type2Bytes()) << false;
    QTest::newRow("password form with type 3")
        << container(type1Bytes() + type2Bytes() + type3Bytes(1)) << false;
}

void S4IdentityTest::binaryRoundTrip() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, rescueCodeOnly);
    const S4Identity identity(bytes);
    const auto written = identity.exportBinary(rescueCodeOnly);
    QVERIFY(written);
    QCOMPARE(*written, bytes);
    const S4Identity again(*written);
    QCOMPARE(again.type1Record, identity.type1Record);
    QCOMPARE(again.type2Record, identity.type2Record);
    QCOMPARE(again.type3Record, identity.type3Record);
}

void S4IdentityTest::exportForms() {
    const S4Identity identity = fullIdentity();
    // The rescue export drops the type-1 block but keeps the previous keys.
    const auto rescue = identity.exportBinary(true);
    QVERIFY(rescue);
    QCOMPARE(*rescue, container(type2Bytes() + type3Bytes(2)));
    // The block getters return the blocks joined together, without the container header.
    QCOMPARE(identity.rescueCodeBlocks(), std::optional<QByteArray>(type2Bytes() + type3Bytes(2)));
    QCOMPARE(identity.passwordBlocks(),
             std::optional<QByteArray>(type1Bytes() + type2Bytes() + type3Bytes(2)));

    // Without a type-1 block the password form has the rescue-code layout and reads back so.
    S4Identity withoutPassword = identity;
    withoutPassword.type1Record.reset();
    const auto password = withoutPassword.exportBinary(false);
    QVERIFY(password);
    QCOMPARE(*password, *rescue);
    QVERIFY(!S4Identity(*password).type1Record);
}

void S4IdentityTest::exportRefusesWhatTheReaderWouldRefuse_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("rescueCodeOnly");
    QTest::addColumn<bool>("textRefused");
    // textRefused is false where only the type-1 block is damaged or no blocks exist, since the
    // text is built from the type-2 and type-3 blocks alone and an empty identity yields an empty
    // string.
    QTest::newRow("no blocks: header alone") << "no blocks" << false << false;
    QTest::newRow("no blocks, rescue form") << "no blocks" << true << false;
    QTest::newRow("type 1 alone") << "type1 only" << false << false;
    QTest::newRow("type 3 without keys") << "type3 empty" << true << true;
    QTest::newRow("type 3 with five keys") << "type3 five" << false << true;
    QTest::newRow("type-1 length field 99") << "type1 length" << false << false;
    QTest::newRow("option flags wider than 16 bits") << "type1 flags" << false << false;
    QTest::newRow("negative iteration count") << "type2 iterations" << true << true;
    QTest::newRow("iteration count wider than 32 bits") << "type2 iterations wide" << true << true;
    QTest::newRow("hex field that is not hex") << "type2 hex" << true << true;
    QTest::newRow("type-3 edition wider than 16 bits") << "type3 edition" << true << true;
}

void S4IdentityTest::exportRefusesWhatTheReaderWouldRefuse() {
    QFETCH(QString, change);
    QFETCH(bool, rescueCodeOnly);
    // Each change starts from the full 292-byte identity and breaks one rule the readers enforce.
    S4Identity identity = fullIdentity();
    if (change == u"no blocks") {
        identity = S4Identity();
    } else if (change == u"type1 only") {
        identity.type2Record.reset();
        identity.type3Record.reset();
    } else if (change == u"type3 empty") {
        identity.type3Record->previousIdentites.clear();
    } else if (change == u"type3 five") {
        identity.type3Record = S4Type3Record(type3Bytes(4));
        // Copying the first key adds a fifth, one more than a type-3 block may hold.
        identity.type3Record->previousIdentites.push_back(identity.type3Record->previousIdentites.front());
    } else if (change == u"type1 length") {
        identity.type1Record->length = 99;
    } else if (change == u"type1 flags") {
        // 0x101F3 sets a bit above the 16 the field can hold.
        identity.type1Record->optionFlags = 0x101F3;
    } else if (change == u"type2 iterations") {
        identity.type2Record->scryptIterationCount = -1;
    } else if (change == u"type2 iterations wide") {
        identity.type2Record->scryptIterationCount = std::int64_t{1} << 32;
    } else if (change == u"type2 hex") {
        // The salt is given the text "zz", which is not hex.
        identity.type2Record->scryptRandomSalt = AESGCMAuthTag::fromString(QStringLiteral("zz"));
    } else if (change == u"type3 edition") {
        identity.type3Record->edition = 65536;
    }
    QFETCH(bool, textRefused);
    // Binary export is refused in every row, whichever form is asked for.
    QVERIFY(!identity.exportBinary(rescueCodeOnly));
    QCOMPARE(!identity.textualIdentity().has_value(), textRefused);
}

void S4IdentityTest::layout_data() {
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("laidOut");
    // Characters go in groups of four, each followed by a space, and a newline follows every fifth
    // group; a last partial group gets no space, so these 34 characters give one 25-character line
    // and then "MNPQ RSTU VWXY ZN".
    QTest::newRow("two lines") << "23456789ABCDEFGHJKL9MNPQRSTUVWXYZN"
                               << "2345 6789 ABCD EFGH JKL9 \nMNPQ RSTU VWXY ZN";
    QTest::newRow("ends on a group") << "abcdefgh"
                                     << "abcd efgh ";
    QTest::newRow("ends on a line") << QString(20, u'x') << "xxxx xxxx xxxx xxxx xxxx \n";
    // Empty in, empty out.
    QTest::newRow("empty") << ""
                           << "";
}

void S4IdentityTest::layout() {
    QFETCH(QString, checked);
    QFETCH(QString, laidOut);
    QCOMPARE(S4Identity::layOutTextualIdentity(checked), laidOut);
}

void S4IdentityTest::textualIdentity() {
    // 73 zero bytes: 101 "2" digits, six check characters, the last printed line "2222 22U".
    const QString zeros = Base56SQRL().encode(QByteArray(73, '\0'));
    const auto zeroChecked = SQRLIdentityChecksum::addCheckCharacters(zeros);
    QVERIFY(zeroChecked);
    QCOMPARE(zeroChecked->size(), 107);
    QCOMPARE(S4Identity::layOutTextualIdentity(*zeroChecked).split(u'\n').last(), QStringLiteral("2222 22U"));

    // The 73-byte type-2 block gives 107 checked characters, so the text is five lines of 20
    // characters plus five spaces, then a last line "xxxx xxx" of 8.
    const S4Identity identity(container(type1Bytes() + type2Bytes()));
    const auto text = identity.textualIdentity();
    QVERIFY(text);
    const QStringList lines = text->split(u'\n');
    QCOMPARE(lines.size(), 6);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(lines.at(i).size(), 25);
    }
    QCOMPARE(lines.last().size(), 8);
    // The text is the rescue-code blocks only: the type-1 block plays no part.
    const QString expected = S4Identity::layOutTextualIdentity(
        *SQRLIdentityChecksum::addCheckCharacters(Base56SQRL().encode(type2Bytes())));
    QCOMPARE(*text, expected);

    const auto withPrevious = fullIdentity().textualIdentity();
    QVERIFY(withPrevious);
    // Type 2 plus a two-key type 3, 73 + 86 = 159 bytes, gives 220 digits and 12 check characters
    // once spaces and newlines are removed.
    QCOMPARE(QString(*withPrevious).remove(u' ').remove(u'\n').size(), 220 + 12);

    // An identity without blocks gives an empty string, not an empty optional.
    QCOMPARE(S4Identity().textualIdentity(), std::optional<QString>(QString()));
}

void S4IdentityTest::keyedRecordRoundTrip() {
    const S4Identity identity = fullIdentity();
    const QJsonObject object = identity.toJson();
    // The keys come back sorted, as QJsonObject keeps them, with each block under its own key.
    QCOMPARE(object.keys(), (QStringList{"type1Record", "type2Record", "type3Record", "uuid"}));
    QCOMPARE(object.value("uuid").toString(), identity.uuid);
    // Through text, as the identity list keeps it.
    const QByteArray json = QJsonDocument(QJsonArray{object}).toJson(QJsonDocument::Compact);
    const S4Identity decoded = S4Identity::fromJson(QJsonDocument::fromJson(json).array().first().toObject());
    QCOMPARE(decoded.uuid, identity.uuid);
    QCOMPARE(decoded.type1Record, identity.type1Record);
    QCOMPARE(decoded.type2Record, identity.type2Record);
    QCOMPARE(decoded.type3Record, identity.type3Record);
    // An equal binary export shows that nothing was lost in the keyed form.
    QCOMPARE(decoded.exportBinary(false), identity.exportBinary(false));

    S4Identity rescueOnly = identity;
    rescueOnly.type1Record.reset();
    rescueOnly.type3Record.reset();
    // Absent blocks are left out of the object rather than written as null.
    QCOMPARE(rescueOnly.toJson().keys(), (QStringList{"type2Record", "uuid"}));
}

void S4IdentityTest::keyedRecordCases_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    const QByteArray type2 =
        QJsonDocument(S4Type2Record(type2Bytes()).toJson()).toJson(QJsonDocument::Compact);
    // The uuid may be any string; a null block counts as absent, and unknown keys are skipped.
    QTest::newRow("uuid only") << QByteArray(R"({"uuid":"not a uuid"})") << "uuid=not a uuid blocks=";
    QTest::newRow("null block") << QByteArray(R"({"uuid":"u","type2Record":null})") << "uuid=u blocks=";
    QTest::newRow("unknown keys ignored")
        << QByteArray(R"({"extra":1,"uuid":"u","type2Record":)") + type2 + "}"
        << "uuid=u blocks=2";
    // A missing or non-string uuid, a block that is not an object, and a block missing its fields
    // each throw KeyedDecodingError.
    QTest::newRow("no uuid") << QByteArray(R"({"type2Record":null})") << "error";
    QTest::newRow("uuid not text") << QByteArray(R"({"uuid":5})") << "error";
    QTest::newRow("block not an object") << QByteArray(R"({"uuid":"u","type3Record":[]})") << "error";
    QTest::newRow("bad block fails the identity")
        << QByteArray(R"({"uuid":"u","type2Record":{"scryptLogNFactor":9}})") << "error";
}

void S4IdentityTest::keyedRecordCases() {
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QString result;
    try {
        const S4Identity identity = S4Identity::fromJson(QJsonDocument::fromJson(json).object());
        // blocks= lists the numbers of the blocks present, so "2" means only the type-2 block.
        result = QStringLiteral("uuid=%1 blocks=%2%3%4")
                     .arg(identity.uuid, identity.type1Record ? "1" : "", identity.type2Record ? "2" : "",
                          identity.type3Record ? "3" : "");
    } catch (const KeyedDecodingError&) {
        result = QStringLiteral("error");
    }
    QCOMPARE(result, expected);
}

void S4IdentityTest::generate() {
    SecureBytes cached;
    int cacheCalls = 0;
    // The callback copies the developed key into locals of this function; it is removed right
    // after generate so it never outlives them.
    testing::useDevelopedPasswordCache([&](const SecureBytes& developed, const TkProgress::Ptr&) {
        cached = developed.clone();
        ++cacheCalls;
    });
    const QString rescueCode = QStringLiteral("123456789012345678901234");
    const auto rescueBlock = S4Type2Record::create(rescueCode, {}, jumpingClock());
    QVERIFY(rescueBlock);
    const S4Identity identity =
        S4Identity::generate(*rescueBlock, rescueCode, QStringLiteral("correct horse"), {}, jumpingClock());
    testing::useDevelopedPasswordCache({});

    QVERIFY(identity.type1Record);
    // The given rescue block is used unchanged, and a new identity has no previous keys.
    QCOMPARE(identity.type2Record, rescueBlock);
    QVERIFY(!identity.type3Record);
    QCOMPARE(identity.uuid.size(), 36);
    // The cache is told once, for the type-1 block's password stretch.
    QCOMPARE(cacheCalls, 1);
    // The block is sealed under the developed password the cache was given.
    const auto plain = identity.type1Record->decrypt(cached);
    QVERIFY(plain);
    const auto iuk = rescueBlock->decrypt(rescueCode);
    QVERIFY(iuk);
    // The sealed 64 bytes are the master key, enHash of the unlock key with 16 as its second
    // argument, followed by the public lock key made from the unlock key.
    const auto imk = enHash(iuk->secretKey(), 16);
    const auto ilk = SQRLKey::makePublic(iuk->secretKey());
    QVERIFY(imk && ilk);
    QCOMPARE(plain->toUnsecuredByteArray().left(32), imk->toUnsecuredByteArray());
    QCOMPARE(plain->toUnsecuredByteArray().mid(32), *ilk);
    // Every block has its own salt.
    QVERIFY(identity.type1Record->scryptRandomSalt.string() != rescueBlock->scryptRandomSalt.string());

    const auto written = identity.exportBinary(false);
    QVERIFY(written);
    // 206 = 8 + 125 + 73: the header, the type-1 block and the type-2 block.
    QCOMPARE(written->size(), 206);
    const S4Identity readBack(*written);
    QCOMPARE(readBack.type1Record, identity.type1Record);
    QCOMPARE(readBack.type2Record, identity.type2Record);
}

void S4IdentityTest::generateWithWrongRescueCode() {
    // The two codes differ only in their last digit.
    const auto rescueBlock =
        S4Type2Record::create(QStringLiteral("111111111111111111111111"), {}, jumpingClock());
    QVERIFY(rescueBlock);
    try {
        (void)S4Identity::generate(*rescueBlock, QStringLiteral("111111111111111111111112"),
                                   QStringLiteral("pw"), {}, jumpingClock());
        QFAIL("a wrong rescue code made an identity");
    } catch (const S4Identity::GenerateError& e) {
        // A rescue code that fails to open the type-2 block ends generation with GenerateError
        // instead of an identity.
        QCOMPARE(e.code(), S4Identity::GenerateError::Code::NoIdentityUnlockLockKey);
    }
}

void S4IdentityTest::fuzzReaders() {
    // Nothing a QR code can carry may crash the readers: they either read or throw their errors.
    const QByteArray valid = container(type1Bytes() + type2Bytes() + type3Bytes(4));
    auto* random = QRandomGenerator::global();
    int read = 0;
    // feed counts successful reads and runs both exports on them; the four import errors are
    // swallowed, and anything else fails the test.
    const auto feed = [&](const QByteArray& bytes) {
        try {
            const S4Identity identity(bytes);
            ++read;
            (void)identity.exportBinary(false);
            (void)identity.textualIdentity();
        } catch (const S4Type1Record::ImportError&) {
        } catch (const S4Type2Record::ImportError&) {
        } catch (const S4Type3Record::ImportError&) {
        } catch (const S4Identity::ImportError&) {
        }
    };
    // Every prefix of the 356-byte full image, from empty to complete.
    for (qsizetype size = 0; size <= valid.size(); ++size) {
        feed(valid.left(size));
    }
    // Every form with every key count reads.
    for (int keys = 0; keys <= 4; ++keys) {
        // Zero keys means no type-3 block at all, since a type-3 block without keys is refused.
        const QByteArray type3 = keys == 0 ? QByteArray() : type3Bytes(keys);
        feed(container(type2Bytes() + type3));
        feed(container(type1Bytes() + type2Bytes() + type3));
    }
    // Random lengths from 0 to 399 cover every accepted container size, the largest being 356.
    for (int round = 0; round < 2000; ++round) {
        const qsizetype size = random->bounded(400);
        QByteArray bytes(size, '\0');
        for (auto& byte : bytes) {
            byte = static_cast<char>(random->bounded(256));
        }
        feed(bytes);
        // With the right header and an accepted size, the block readers see random blocks.
        static const int sizes[] = {81, 135, 167, 199, 231, 206, 260, 292, 324, 356};
        // container(bytes) is cut or padded with 0x5a to exactly the chosen accepted size; every
        // size is at least 81, so the eight header bytes stay whole.
        QByteArray framed = container(bytes).left(sizes[round % 10]);
        framed.append(QByteArray(sizes[round % 10] - framed.size(), '\x5a'));
        feed(framed);
    }
    // The loop over key counts alone reads ten valid images, so at least ten reads must succeed.
    QVERIFY(read >= 10);

    const Base56SQRL codec;
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int length = random->bounded(120);
        for (int i = 0; i < length; ++i) {
            // Odd rounds draw ASCII characters, even rounds any 16-bit code unit, surrogates
            // included.
            text += QChar(static_cast<char16_t>(random->bounded(round % 2 ? 0x80 : 0x10000)));
        }
        // Decoding must succeed exactly when every character is in the alphabet; empty text counts
        // as all in the alphabet.
        const auto bytes = codec.decode(text);
        const bool allInAlphabet =
            std::all_of(text.cbegin(), text.cend(), [](QChar c) { return Base56SQRL::ALPHABET.contains(c); });
        QCOMPARE(bytes.has_value(), allInAlphabet);
        (void)SQRLIdentityChecksum::addCheckCharacters(text);
    }
}

QTEST_GUILESS_MAIN(S4IdentityTest)
#include "S4IdentityTest.moc"
