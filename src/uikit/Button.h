#pragma once

#include "uikit/ControlState.h"
#include "uikit/EdgeInsets.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMap>
#include <QString>

namespace signet {

// A push button with a title, title colour and background image per state, a background colour
// under them and content insets around the title. Titles are plain text: "&" is shown, never taken
// as a shortcut mark. clicked() is the touch-up-inside action; with the keyboard focus, Space or
// Return sends it too, and a ring in the title's colour shows where the focus is.
class Button : public QAbstractButton {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr);

    [[nodiscard]] QString title(ControlState state) const;
    void setTitle(const QString& title, ControlState state = ControlState::Normal);
    [[nodiscard]] QString currentTitle() const { return title(currentState()); }

    [[nodiscard]] QColor titleColor(ControlState state) const;
    void setTitleColor(const QColor& color, ControlState state = ControlState::Normal);

    [[nodiscard]] QImage backgroundImage(ControlState state) const;
    void setBackgroundImage(const QImage& image, ControlState state = ControlState::Normal);

    // Drawn under the background image; invalid means none.
    [[nodiscard]] QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);

    // The title label's font.
    [[nodiscard]] QFont titleFont() const { return font(); }
    void setTitleFont(const QFont& font);

    [[nodiscard]] EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const EdgeInsets& insets);

    [[nodiscard]] ControlState currentState() const;

    // The font the current title is drawn in: the button's own, made smaller when the title would
    // not fit the button's width otherwise.
    [[nodiscard]] QFont titleDrawingFont() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] QRectF contentRect() const;
    template <typename T>
    [[nodiscard]] T lookFor(const QMap<ControlState, T>& map, ControlState state, const T& fallback) const;

    QMap<ControlState, QString> titles_;
    QMap<ControlState, QColor> titleColors_;
    QMap<ControlState, QImage> backgroundImages_;
    QColor backgroundColor_;
    EdgeInsets contentInsets_;
};

} // namespace signet
