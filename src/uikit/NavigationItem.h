#pragma once

#include <memory>
#include <QObject>
#include <QString>

namespace signet {

class BarButtonItem;

// What a screen shows in its navigation controller's bar while it is the top screen.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    NavigationItem();
    ~NavigationItem() override;

    [[nodiscard]] QString title() const { return title_; }
    void setTitle(const QString& title);
    [[nodiscard]] BarButtonItem* leftBarButtonItem() const { return left_.get(); }
    void setLeftBarButtonItem(std::unique_ptr<BarButtonItem> item);
    [[nodiscard]] BarButtonItem* rightBarButtonItem() const { return right_.get(); }
    void setRightBarButtonItem(std::unique_ptr<BarButtonItem> item);
    // The back button shows when the screen is not the root and has no left item.
    [[nodiscard]] bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);

Q_SIGNALS:
    void changed();

private:
    void watch(BarButtonItem* item);

    QString title_;
    std::unique_ptr<BarButtonItem> left_;
    std::unique_ptr<BarButtonItem> right_;
    bool hidesBackButton_ = false;
};

} // namespace signet
