/*
 * Converts between bytes and text in a positional base whose digits are an alphabet's characters,
 * using GMP big integers. fromBigEndian reads the bytes as one big-endian number, and encode
 * divides it by the base once per output position. decodeToBytes rebuilds the number by
 * multiply-and-add, then toBigEndian turns it back into bytes. The base is the alphabet's length,
 * fixed at construction, and each conversion returns empty or nothing when it is below 2.
 */
#include "identity/BaseN.h"

#include <algorithm>
#include <gmpxx.h>
#include <QtGlobal>

namespace signet {

namespace {

mpz_class fromBigEndian(const QByteArray& bytes) {
    mpz_class value;
    if (!bytes.isEmpty()) {
        // Order 1 and word size 1 make the first byte the most significant: {0x12, 0x34} becomes
        // 0x1234. Empty input stays 0.
        mpz_import(value.get_mpz_t(), static_cast<size_t>(bytes.size()), 1, 1, 1, 0, bytes.constData());
    }
    return value;
}

QByteArray toBigEndian(const mpz_class& value) {
    if (value == 0) {
        return {};
    }
    // Bytes needed for the number's bit length, rounded up: 0x1234 has 13 bits, giving 2 bytes.
    const size_t size = (mpz_sizeinbase(value.get_mpz_t(), 2) + 7) / 8;
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    size_t written = 0;
    mpz_export(bytes.data(), &written, 1, 1, 1, 0, value.get_mpz_t());
    bytes.truncate(static_cast<qsizetype>(written));
    return bytes;
}

} // namespace

BaseN::BaseN(QString alphabet)
    : alphabet_(std::move(alphabet))
    , base_(static_cast<int>(alphabet_.size())) {
    Q_ASSERT(base_ >= 2);
}

QString BaseN::encode(const QByteArray& bytes) const {
    return encode(bytes, alphabet_);
}

int BaseN::digitCount(qsizetype byteCount) const {
    if (byteCount <= 0 || base_ < 2) {
        return 0;
    }
    mpz_class value;
    mpz_ui_pow_ui(value.get_mpz_t(), 256, static_cast<unsigned long>(byteCount));
    value -= 1;
    int count = 0;
    // Counts digits by repeated division: in base 58, one byte gives 255, then 4, then 0, so 2
    // digits.
    while (value != 0) {
        mpz_tdiv_q_ui(value.get_mpz_t(), value.get_mpz_t(), static_cast<unsigned long>(base_));
        ++count;
    }
    return count;
}

QString BaseN::encode(const QByteArray& bytes, const QString& alphabet) const {
    const QByteArray digits = alphabet.toUtf8();
    // Every remainder must name a character of the alphabet given.
    Q_ASSERT(digits.size() >= base_);
    if (base_ < 2 || digits.size() < base_) {
        return {};
    }
    const int count = digitCount(bytes.size());
    mpz_class value = fromBigEndian(bytes);
    QByteArray text(count, '\0');
    // Fills from the right. Once the value reaches 0, every remaining position gets digit 0, which
    // keeps the fixed width.
    for (int i = count - 1; i >= 0; --i) {
        const unsigned long r =
            mpz_tdiv_q_ui(value.get_mpz_t(), value.get_mpz_t(), static_cast<unsigned long>(base_));
        // Indexes the alphabet's UTF-8 bytes, one byte per digit.
        text[i] = digits.at(static_cast<qsizetype>(r));
    }
    return QString::fromUtf8(text);
}

std::optional<QByteArray> BaseN::decodeToBytes(const QString& text) const {
    if (base_ < 2) {
        return std::nullopt;
    }
    qsizetype zeros = 0;
    while (zeros < text.size() && text.at(zeros) == alphabet_.at(0)) {
        ++zeros;
    }
    mpz_class value;
    for (const QChar c : text) {
        const qsizetype position = alphabet_.indexOf(c);
        if (position < 0) {
            return std::nullopt;
        }
        value *= static_cast<unsigned long>(base_);
        value += static_cast<unsigned long>(position);
    }
    // Zero bytes for the leading digit-0 characters come before the value's own bytes. An empty
    // text gives empty bytes.
    return QByteArray(zeros, '\0') + toBigEndian(value);
}

std::optional<QByteArray> BaseN::decode(const QString& text) const {
    auto bytes = decodeToBytes(text);
    if (bytes) {
        // Returns the bytes of decodeToBytes in reverse order.
        std::reverse(bytes->begin(), bytes->end());
    }
    return bytes;
}

} // namespace signet
