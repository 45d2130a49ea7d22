#pragma once

#include <optional>
#include <QChar>
#include <QString>

namespace signet {

// Check characters of the textual identity: one after every line of 19 base-56 characters, so a
// reader of a handwritten copy can tell which line holds a miscopied character.
class SQRLIdentityChecksum {
public:
    static inline constexpr qsizetype lineLength = 19;
    // Line numbers enter the digest as one byte (number less one).
    static inline constexpr qsizetype maximumLineCount = 255;

    // Nothing when the text has more lines than their one-byte numbers can tell apart.
    [[nodiscard]] static std::optional<QString> addCheckCharacters(const QString& text);
    // Nothing for a line number outside 1 to 255.
    [[nodiscard]] static std::optional<QChar> checkCharacter(const QString& line, int lineNumber);
};

} // namespace signet
