#pragma once

#include <optional>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;
class QHBoxLayout;
class QToolButton;

namespace signet {

class BarButtonItem;
class NavigationItem;

// The bar of a navigation controller: the top screen's title in the middle, its left item or a
// back button on the left, its right item on the right.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 44;

    explicit NavigationBar(QWidget* parent = nullptr);

    // Background of the bar; invalid means the platform's light gray.
    [[nodiscard]] QColor barTintColor() const { return barTintColor_; }
    void setBarTintColor(const QColor& color);
    // Colour of the bar button items and the back button; the title keeps the platform's look.
    [[nodiscard]] QColor tintColor() const { return tintColor_; }
    void setTintColor(const QColor& color);
    [[nodiscard]] bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    // Drawn along the bottom edge. Absent gives the platform's hairline; an empty image none.
    [[nodiscard]] std::optional<QImage> shadowImage() const { return shadowImage_; }
    void setShadowImage(std::optional<QImage> image);

    void showItem(NavigationItem* item, bool showsBackButton, const QString& backTitle);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QToolButton* backButton() const { return backButton_; }
    [[nodiscard]] QToolButton* leftButton() const { return leftButton_; }
    [[nodiscard]] QToolButton* rightButton() const { return rightButton_; }

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void configure(QToolButton* button, BarButtonItem* item);

    QColor barTintColor_;
    QColor tintColor_;
    bool translucent_ = true;
    std::optional<QImage> shadowImage_;
    QPointer<NavigationItem> item_;
    bool showsBackButton_ = false;
    QString backTitle_;
    QLabel* titleLabel_;
    QToolButton* backButton_;
    QToolButton* leftButton_;
    QToolButton* rightButton_;
    QMetaObject::Connection itemConnection_;
};

} // namespace signet
