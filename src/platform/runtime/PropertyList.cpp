/*
 * Parses an XML property list by recursive descent over QXmlStreamReader. readPropertyList checks
 * for the plist root, readValue dispatches on each element's name, and readDict and readArray call
 * back into readValue with the depth one higher. An unknown element, a malformed scalar, a reader
 * error or a depth past the bound makes the whole parse give nothing rather than a partial value.
 */
#include "platform/runtime/PropertyList.h"

#include <QDateTime>
#include <QXmlStreamReader>

namespace signet {

namespace {

// Depth bound, so a hostile file cannot exhaust the stack.
constexpr int kMaximumDepth = 64;

std::optional<QVariant> readValue(QXmlStreamReader& xml, int depth);

// Expects key and value elements in turn. A non-key element where a key belongs, or a key with no
// value element after it, fails the dict. A repeated key keeps its last value, because insert
// replaces.
std::optional<QVariant> readDict(QXmlStreamReader& xml, int depth) {
    QVariantMap map;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"key")
            return std::nullopt;
        const QString key = xml.readElementText();
        if (!xml.readNextStartElement())
            return std::nullopt;
        std::optional<QVariant> value = readValue(xml, depth + 1);
        if (!value)
            return std::nullopt;
        map.insert(key, *value);
    }
    return xml.hasError() ? std::nullopt : std::optional<QVariant>(map);
}

std::optional<QVariant> readArray(QXmlStreamReader& xml, int depth) {
    QVariantList list;
    while (xml.readNextStartElement()) {
        std::optional<QVariant> value = readValue(xml, depth + 1);
        if (!value)
            return std::nullopt;
        list.append(*value);
    }
    return xml.hasError() ? std::nullopt : std::optional<QVariant>(list);
}

// Called on a start element; leaves the reader on its end element.
std::optional<QVariant> readValue(QXmlStreamReader& xml, int depth) {
    // The top value is at depth 0, so a bound of 64 allows 65 nested levels (0 to 64) before the
    // parse fails.
    if (depth > kMaximumDepth)
        return std::nullopt;
    const QStringView name = xml.name();
    if (name == u"dict")
        return readDict(xml, depth);
    if (name == u"array")
        return readArray(xml, depth);
    if (name == u"true" || name == u"false") {
        const bool value = name == u"true";
        // Booleans are empty elements; skipping leaves the reader on their end element, as
        // readValue promises.
        xml.skipCurrentElement();
        return QVariant(value);
    }
    const QString text = xml.readElementText();
    if (xml.hasError())
        return std::nullopt;
    bool ok = true;
    if (name == u"string")
        return QVariant(text);
    if (name == u"integer") {
        const qlonglong value = text.trimmed().toLongLong(&ok);
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }
    if (name == u"real") {
        const double value = text.trimmed().toDouble(&ok);
        return ok ? std::optional<QVariant>(value) : std::nullopt;
    }
    if (name == u"date") {
        const QDateTime value = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        return value.isValid() ? std::optional<QVariant>(value) : std::nullopt;
    }
    // simplified collapses the whitespace inside the base64 text. fromBase64 skips characters it
    // does not accept, so odd content does not fail the parse.
    if (name == u"data")
        return QVariant(QByteArray::fromBase64(text.simplified().toLatin1()));
    return std::nullopt;
}

} // namespace

std::optional<QVariant> readPropertyList(const QByteArray& document) {
    QXmlStreamReader xml(document);
    if (!xml.readNextStartElement() || xml.name() != u"plist" || !xml.readNextStartElement())
        return std::nullopt;
    std::optional<QVariant> value = readValue(xml, 0);
    if (!value)
        return std::nullopt;
    // Nothing but the end of the plist element may follow.
    if (xml.readNextStartElement() || xml.hasError())
        return std::nullopt;
    return value;
}

} // namespace signet
