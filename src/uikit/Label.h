#pragma once

#include <QColor>
#include <QLabel>

namespace signet {

// A label of plain text (never rich text: what it shows may come from outside) with a background
// colour, rounded corners and a line count (0 for any number of lines, wrapping).
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QRect& frame, QWidget* parent = nullptr);

    [[nodiscard]] QColor textColor() const;
    void setTextColor(const QColor& color);
    // Invalid means none.
    [[nodiscard]] QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);
    [[nodiscard]] qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);
    [[nodiscard]] int numberOfLines() const { return lines_; }
    void setNumberOfLines(int lines);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor backgroundColor_;
    qreal cornerRadius_ = 0;
    int lines_ = 1;
};

} // namespace signet
