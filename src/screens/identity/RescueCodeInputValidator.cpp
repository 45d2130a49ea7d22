#include "screens/identity/RescueCodeInputValidator.h"

namespace signet {

RescueCodeInputValidator::RescueCodeInputValidator(QObject* parent)
    : QValidator(parent) {}

QString RescueCodeInputValidator::digitsOnly(const QString& text) {
    QString digits;
    for (const char32_t scalar : text.toUcs4())
        if (scalar <= 0xFFFF && QChar::isDigit(scalar))
            digits += QString::fromUcs4(&scalar, 1);
    return digits;
}

QString RescueCodeInputValidator::applyMask(const QString& mask, const QString& digits) {
    QString result;
    qsizetype next = 0;
    for (const QChar place : mask) {
        if (next >= digits.size())
            break;
        if (place == QLatin1Char('#'))
            result += digits[next++];
        else
            result += place;
    }
    return result;
}

QValidator::State RescueCodeInputValidator::validate(QString& input, int& pos) const {
    const QString formatted = applyMask(mask_, digitsOnly(input));
    if (input == formatted)
        return Acceptable;
    const qsizetype digitsBeforeCaret = digitsOnly(input.left(pos)).size();
    int caret = 0;
    for (qsizetype placed = 0; caret < formatted.size() && placed < digitsBeforeCaret; ++caret)
        if (formatted[caret].isDigit())
            ++placed;
    input = formatted;
    pos = caret;
    return Acceptable;
}

} // namespace signet
