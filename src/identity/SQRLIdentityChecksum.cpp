/*
 * Splits identity text into lines of lineLength characters and appends a check character to each
 * line. addCheckCharacters cuts the text and calls checkCharacter for each line in turn. That
 * character is the line's SHA-256 digest, taken with its line number, reduced modulo the size of
 * Base56SQRL::ALPHABET. So the same characters on another line get another check.
 */
#include "identity/SQRLIdentityChecksum.h"

#include "identity/Base56SQRL.h"
#include "identity/Digests.h"

#include <gmpxx.h>

namespace signet {

std::optional<QString> SQRLIdentityChecksum::addCheckCharacters(const QString& text) {
    // Rounds up: 38 characters make 2 lines and 39 make 3. A shorter last line still gets its
    // check. Empty text makes no lines and an empty result.
    const qsizetype lineCount = (text.size() + lineLength - 1) / lineLength;
    if (lineCount > maximumLineCount) {
        return std::nullopt;
    }
    QString result;
    result.reserve(text.size() + lineCount);
    for (qsizetype i = 0; i < lineCount; ++i) {
        const QString line = text.mid(i * lineLength, lineLength);
        const auto check = checkCharacter(line, static_cast<int>(i + 1));
        if (!check) {
            return std::nullopt;
        }
        result += line;
        result += *check;
    }
    return result;
}

std::optional<QChar> SQRLIdentityChecksum::checkCharacter(const QString& line, int lineNumber) {
    if (lineNumber < 1 || lineNumber > maximumLineCount) {
        return std::nullopt;
    }
    QByteArray input = line.toUtf8();
    input.append(static_cast<char>(lineNumber - 1));
    const auto digest = sha256(input);
    if (!digest) {
        return std::nullopt;
    }
    // The digest is one little-endian number: its first byte is the least significant.
    mpz_class value;
    mpz_import(value.get_mpz_t(), digest->size(), -1, 1, 1, 0, digest->data());
    const QString& alphabet = Base56SQRL::ALPHABET;
    const unsigned long digit = mpz_fdiv_ui(value.get_mpz_t(), static_cast<unsigned long>(alphabet.size()));
    return alphabet.at(static_cast<qsizetype>(digit));
}

} // namespace signet
