#pragma once

#include <QColor>
#include <QTextEdit>

namespace signet {

// A text view of plain text with an alignment, a background colour and rounded corners. With
// scrolling off it is as tall as its text.
class TextView : public QTextEdit {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);
    explicit TextView(const QRect& frame, QWidget* parent = nullptr);

    [[nodiscard]] QString text() const { return toPlainText(); }
    void setText(const QString& text);
    [[nodiscard]] Qt::Alignment textAlignment() const { return alignment_; }
    void setTextAlignment(Qt::Alignment alignment);
    [[nodiscard]] QColor textColor() const;
    void setTextColor(const QColor& color);
    [[nodiscard]] QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);
    [[nodiscard]] qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);
    [[nodiscard]] bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable) { setReadOnly(!editable); }
    [[nodiscard]] bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    // Sets the font of the whole text.
    void setTextFont(const QFont& font);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return !scrollEnabled_; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyFormat();

    Qt::Alignment alignment_ = Qt::AlignLeft;
    QColor backgroundColor_ = QColor(255, 255, 255);
    qreal cornerRadius_ = 0;
    bool scrollEnabled_ = true;
};

} // namespace signet
