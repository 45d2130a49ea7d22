#pragma once

#include "uikit/EdgeInsets.h"

#include <QScrollArea>

namespace signet {

enum class KeyboardDismissMode { None, OnDrag, Interactive };

// A scroll area whose content fills the viewport's width and at least its height, with content
// and scroll-indicator insets. A positive content inset adds room around the content; a
// negative one takes none away.
class ScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);

    [[nodiscard]] EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& insets);
    [[nodiscard]] EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const EdgeInsets& insets);
    [[nodiscard]] KeyboardDismissMode keyboardDismissMode() const { return dismissMode_; }
    void setKeyboardDismissMode(KeyboardDismissMode mode) { dismissMode_ = mode; }

    // Sets the scrolled content; the scroll view owns it.
    void setContentView(QWidget* content);
    [[nodiscard]] QWidget* contentView() const { return content_; }

private:
    void applyInsets();

    QWidget* holder_;
    QWidget* content_ = nullptr;
    EdgeInsets contentInset_;
    EdgeInsets indicatorInsets_;
    KeyboardDismissMode dismissMode_ = KeyboardDismissMode::None;
};

} // namespace signet
