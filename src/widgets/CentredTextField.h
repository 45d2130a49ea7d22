#pragma once

#include <QLineEdit>

namespace signet {

// A text field whose text is centred and whose placeholder stays in sight while the field has the
// focus and is still empty, until the first character is typed or composed. A plain centred
// QLineEdit hides its placeholder as soon as it takes the focus, so the hint of a field that
// opens focused, or is tabbed into, would never be read.
class CentredTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit CentredTextField(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    [[nodiscard]] bool drawsOwnPlaceholder() const;

    bool composing_ = false;
};

} // namespace signet
