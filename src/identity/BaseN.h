#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

namespace signet {

// Writes bytes as digits of a large base, one alphabet character per digit (digit 0 is the
// alphabet's first character). The text always has the digit count of the largest number of
// that many bytes, so equal-sized inputs give equal-sized texts.
class BaseN {
public:
    explicit BaseN(QString alphabet);
    virtual ~BaseN() = default;
    BaseN(const BaseN&) = default;
    BaseN& operator=(const BaseN&) = default;

    [[nodiscard]] const QString& alphabet() const { return alphabet_; }
    [[nodiscard]] int base() const { return base_; }

    [[nodiscard]] virtual QString encode(const QByteArray& bytes) const;
    // Digits of 256^byteCount - 1 in this base; 0 for no bytes.
    [[nodiscard]] virtual int digitCount(qsizetype byteCount) const;
    // Big-endian number, most significant digit first, filled at the front with digit 0.
    [[nodiscard]] virtual QString encode(const QByteArray& bytes, const QString& alphabet) const;
    // Each leading digit-0 character gives one zero byte, the rest is the big-endian value.
    // Nothing when the text holds a character outside the alphabet.
    [[nodiscard]] virtual std::optional<QByteArray> decodeToBytes(const QString& text) const;
    [[nodiscard]] virtual std::optional<QByteArray> decode(const QString& text) const;

private:
    QString alphabet_;
    int base_ = 0;
};

} // namespace signet
