#pragma once

#include <exception>
#include <optional>
#include <QByteArray>
#include <QString>

namespace signet {

enum class KeyedArchiveErrorCode {
    // Not a binary property list (header, trailer or offset table wrong).
    NotPropertyList,
    // An object's marker, length or reference points outside the list or is not understood.
    MalformedObject,
    // A property list, but not the dictionary a keyed archive is.
    NotKeyedArchive,
};

class KeyedArchiveError : public std::exception {
public:
    KeyedArchiveError(KeyedArchiveErrorCode code, QString message)
        : code_(code)
        , message_(std::move(message))
        , what_(message_.toUtf8()) {}

    [[nodiscard]] KeyedArchiveErrorCode code() const noexcept { return code_; }
    [[nodiscard]] QString localizedDescription() const { return message_; }
    [[nodiscard]] const char* what() const noexcept override { return what_.constData(); }

private:
    KeyedArchiveErrorCode code_;
    QString message_;
    QByteArray what_;
};

// The keyed-archive form (a binary property list of "$archiver", "$top" and "$objects") in the
// small subset the keychain items use: one top-level object, read back when it is a data object.
class KeyedArchive {
public:
    // The bytes of the top-level object "root" when it is a data object, nothing when it is an
    // object of another kind. Throws KeyedArchiveError when the bytes are not a keyed archive.
    [[nodiscard]] static std::optional<QByteArray> unarchiveTopLevelData(const QByteArray& archive);

    // Archives with one top-level data or text object, as they are found in stored items.
    [[nodiscard]] static QByteArray archiveData(const QByteArray& data);
    [[nodiscard]] static QByteArray archiveString(const QString& text);
};

} // namespace signet
