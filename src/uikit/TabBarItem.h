#pragma once

#include <optional>
#include <QIcon>
#include <QObject>
#include <QString>

namespace signet {

// The platform's stock tab items, with their raw values.
enum class TabBarSystemItem { More = 0, Downloads = 9 };

// What a screen shows in its tab bar controller's bar.
class TabBarItem : public QObject {
    Q_OBJECT
public:
    TabBarItem() = default;

    [[nodiscard]] QString title() const { return title_; }
    void setTitle(const QString& title);
    [[nodiscard]] QIcon image() const { return image_; }
    void setImage(const QIcon& image);
    [[nodiscard]] int tag() const { return tag_; }
    void setTag(int tag);
    [[nodiscard]] std::optional<TabBarSystemItem> systemItem() const { return systemItem_; }
    // A stock item brings its own title and picture.
    void setSystemItem(TabBarSystemItem item);

    void set(const QString& title, const QIcon& image, int tag);
    void set(TabBarSystemItem item, int tag);

Q_SIGNALS:
    void changed();

private:
    QString title_;
    QIcon image_;
    int tag_ = 0;
    std::optional<TabBarSystemItem> systemItem_;
};

} // namespace signet
