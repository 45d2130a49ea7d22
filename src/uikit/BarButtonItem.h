#pragma once

#include <optional>
#include <QFont>
#include <QIcon>
#include <QObject>
#include <QString>

namespace signet {

enum class BarButtonItemStyle { Plain, Done };

// A button of a navigation bar: a title or an image, and the signal triggered when it is tapped.
class BarButtonItem : public QObject {
    Q_OBJECT
public:
    explicit BarButtonItem(QString title = {}, BarButtonItemStyle style = BarButtonItemStyle::Plain);

    [[nodiscard]] QString title() const { return title_; }
    void setTitle(const QString& title);
    // An image takes the title's place on the bar.
    [[nodiscard]] QIcon image() const { return image_; }
    void setImage(const QIcon& image);
    [[nodiscard]] std::optional<QFont> titleFont() const { return titleFont_; }
    // The title font of the normal state.
    void setTitleFont(const QFont& font);
    [[nodiscard]] BarButtonItemStyle style() const { return style_; }

    // Taps the item, as the bar does.
    void trigger() { Q_EMIT triggered(); }

Q_SIGNALS:
    void triggered();
    void changed();

private:
    QString title_;
    QIcon image_;
    std::optional<QFont> titleFont_;
    BarButtonItemStyle style_;
};

} // namespace signet
