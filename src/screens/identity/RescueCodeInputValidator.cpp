#include "screens/identity/RescueCodeInputValidator.h"

#include "screens/identity/WipeText_p.h"

#include <algorithm>

namespace signet {

RescueCodeInputValidator::RescueCodeInputValidator(QObject* parent)
    : QValidator(parent) {}

// The code is a secret: the texts made on the way are made once, at their full size, so that no
// shorter copy is let go unwiped as they grow.
QString RescueCodeInputValidator::digitsOnly(const QString& text) {
    QString digits;
    digits.reserve(text.size());
    // A surrogate is no digit, so the digits outside the first plane are left out as well.
    for (const QChar unit : text)
        if (unit.isDigit())
            digits += unit;
    return digits;
}

QString RescueCodeInputValidator::applyMask(const QString& mask, const QString& digits) {
    QString result;
    result.reserve(mask.size());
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
    QString digits = digitsOnly(input);
    QString formatted = applyMask(mask_, digits);
    wipeText(digits);
    if (input == formatted) {
        wipeText(formatted);
        return Acceptable;
    }
    const QStringView beforeCaret = QStringView(input).first(std::clamp<qsizetype>(pos, 0, input.size()));
    const auto digitsBeforeCaret =
        std::count_if(beforeCaret.begin(), beforeCaret.end(), [](QChar unit) { return unit.isDigit(); });
    int caret = 0;
    for (qsizetype placed = 0; caret < formatted.size() && placed < digitsBeforeCaret; ++caret)
        if (formatted[caret].isDigit())
            ++placed;
    input = formatted;
    pos = caret;
    return Acceptable;
}

} // namespace signet
