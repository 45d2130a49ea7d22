#pragma once

#include "platform/runtime/NotificationCenter.h"
#include "uikit/ScrollView.h"
#include "uikit/StackView.h"

#include <QPointer>
#include <QWidget>
#include <vector>

namespace signet {

// The root view of a column-shaped screen. A subclass makes its views and hands them, in order, to
// layoutForm once: the form puts them in a column inside a scroll view, centred between two
// spacers of equal height (scrolling when the column is taller than the form), ends editing on a
// tap on empty space, and moves the column's bottom inset out of the keyboard's way.
class ZyFormView : public QWidget {
    Q_OBJECT
public:
    explicit ZyFormView(QWidget* parent = nullptr);
    explicit ZyFormView(const QRect& frame, QWidget* parent = nullptr);
    ~ZyFormView() override;

    // The element whose bottom edge limits the keyboard inset; absent measures the whole column.
    [[nodiscard]] QWidget* lowestElement() const { return lowestElement_.data(); }
    void setLowestElement(QWidget* element) { lowestElement_ = element; }
    [[nodiscard]] ScrollView* scrollView() const { return scrollView_.data(); }
    [[nodiscard]] StackView* wholePageStackView() const { return wholePageStackView_.data(); }

    // The form takes the views. A second call replaces the column: views of the first call that
    // are not handed over again go away with it.
    virtual void layoutForm(const std::vector<QWidget*>& views);
    virtual void handleKeyboardShow(const Notification& notification);
    virtual void handleKeyboardHide();
    [[nodiscard]] virtual qreal spaceBelowLowestElement() const;
    void handleTapDismiss();

private:
    void observeKeyboard();

    QPointer<QWidget> lowestElement_;
    QPointer<ScrollView> scrollView_;
    QPointer<StackView> wholePageStackView_;
    NotificationObservation keyboardShow_;
    NotificationObservation keyboardHide_;
};

} // namespace signet
