#pragma once

#include <QString>
#include <QValidator>

namespace signet {

// Keeps a typed rescue code in the grouped form the rescue-code screen shows: only digits are
// kept, a "-" goes between groups of four, digits beyond the mask's places are dropped, and the
// text never ends in "-". The caret stays after the digit it followed.
class RescueCodeInputValidator : public QValidator {
    Q_OBJECT
public:
    inline static const QString kMask = QStringLiteral("####-####-####-####-####-####");

    explicit RescueCodeInputValidator(QObject* parent = nullptr);

    [[nodiscard]] const QString& mask() const { return mask_; }

    // The characters of the text that are decimal digits, in order (one text unit each, as the
    // mask places them).
    [[nodiscard]] static QString digitsOnly(const QString& text);
    // Places the digits in the mask's "#" places, copying its other characters, and stops before a
    // mask character once every digit is placed or at the mask's end.
    [[nodiscard]] static QString applyMask(const QString& mask, const QString& digits);

    // Rewrites the proposed text into the mask's form and moves the caret with it.
    State validate(QString& input, int& pos) const override;

private:
    QString mask_ = kMask;
};

} // namespace signet
