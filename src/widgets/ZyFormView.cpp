/*
 * Builds the form's scrolling column and keeps it clear of the keyboard. Both constructors
 * subscribe to the keyboard show and hide notifications. layoutForm puts a vertical stack between
 * two stretch spacers inside a new scroll view and keeps both behind QPointers. When the keyboard
 * shows, the scroll view's bottom content inset becomes the keyboard height plus the status bar
 * height, less the free space under the lowest element. When it hides, both bottom insets return
 * to zero. Until layoutForm has run, both keyboard handlers do nothing.
 */
#include "widgets/ZyFormView.h"

#include "uikit/KeyboardNotifications.h"
#include "uikit/Screen.h"
#include "uikit/ScrollView.h"
#include "uikit/StackView.h"
#include "uikit/TapGestureRecognizer.h"

#include <algorithm>
#include <QApplication>
#include <QRectF>
#include <QVariantMap>
#include <QVBoxLayout>

namespace signet {

ZyFormView::ZyFormView(QWidget* parent)
    : QWidget(parent) {
    observeKeyboard();
}

ZyFormView::ZyFormView(const QRect& frame, QWidget* parent)
    : QWidget(parent) {
    setGeometry(frame);
    observeKeyboard();
}

// The observations are members: they are removed before the widget is torn down.
ZyFormView::~ZyFormView() = default;

void ZyFormView::observeKeyboard() {
    auto& center = NotificationCenter::defaultCenter();
    keyboardShow_ = center.addObserver(keyboardWillShowNotification,
                                       [this](const Notification& note) { handleKeyboardShow(note); });
    keyboardHide_ = center.addObserver(keyboardWillHideNotification,
                                       [this](const Notification&) { handleKeyboardHide(); });
}

void ZyFormView::layoutForm(const std::vector<QWidget*>& views) {
    // The previous scroll view is kept so it is removed only after the new one is in the layout.
    ScrollView* old = scrollView_.data();
    // The layout is made on the first call only, with zero margins so the scroll view fills the
    // form.
    if (!layout()) {
        auto* formLayout = new QVBoxLayout(this);
        formLayout->setContentsMargins(0, 0, 0, 0);
    }

    auto* scroll = new ScrollView(this);
    scroll->setObjectName(QStringLiteral("formScrollView"));
    scroll->setKeyboardDismissMode(KeyboardDismissMode::Interactive);
    auto* tap = new TapGestureRecognizer(scroll);
    // A tap anywhere on the scroll view ends editing in the form.
    connect(tap, &GestureRecognizer::recognized, this, [this] { handleTapDismiss(); });

    // Made without a parent; setContentView places it inside the scroll view.
    auto* stack = new StackView;
    stack->setObjectName(QStringLiteral("wholePageStackView"));
    stack->setAxis(StackAxis::Vertical);
    stack->setSpacing(20);
    stack->setLayoutMarginsRelativeArrangement(true);
    stack->setLayoutMargins(EdgeInsets{20, 20, 20, 20});

    // Two spacers of equal height share any spare height, which centres the column.
    auto* top = new QWidget(stack);
    top->setObjectName(QStringLiteral("formTopSpacer"));
    auto* bottom = new QWidget(stack);
    bottom->setObjectName(QStringLiteral("formBottomSpacer"));
    for (QWidget* spacer : {top, bottom}) {
        spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        spacer->setMinimumHeight(0);
    }
    stack->addArrangedSubview(top);
    // Null entries are skipped.
    for (QWidget* view : views)
        if (view)
            stack->addArrangedSubview(view);
    stack->addArrangedSubview(bottom);
    stack->setStretch(top, 1);
    stack->setStretch(bottom, 1);
    scroll->setContentView(stack);

    layout()->addWidget(scroll);
    scrollView_ = scroll;
    wholePageStackView_ = stack;
    // Hidden at once but deleted later, so it disappears now and is destroyed after pending
    // events.
    if (old) {
        layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

void ZyFormView::handleTapDismiss() {
    // Ends editing anywhere in the form, which also closes the keyboard.
    QWidget* focused = QApplication::focusWidget();
    // Focus outside the form is left alone.
    if (focused && (focused == this || isAncestorOf(focused)))
        focused->clearFocus();
}

void ZyFormView::handleKeyboardShow(const Notification& notification) {
    if (!scrollView_)
        return;
    // The keyboard frame comes as a QVariantMap in the notification's object. Any other payload, a
    // missing key, or a value that is neither QRectF nor QRect leaves the insets unchanged.
    const auto* userInfo = std::any_cast<QVariantMap>(&notification.object);
    if (!userInfo || !userInfo->contains(keyboardFrameEndUserInfoKey))
        return;
    const QVariant value = userInfo->value(keyboardFrameEndUserInfoKey);
    QRectF keyboard;
    if (value.typeId() == QMetaType::QRectF)
        keyboard = value.toRectF();
    else if (value.typeId() == QMetaType::QRect)
        keyboard = QRectF(value.toRect());
    else
        return;

    // Only the bottom inset changes. Example: keyboard 300, status bar 20 and 120 free pixels give
    // 200; with no free space it stays 320. The indicator inset takes the keyboard height alone.
    EdgeInsets inset = scrollView_->contentInset();
    inset.bottom = keyboard.height();
    inset.bottom += Screen::statusBarFrameHeight();
    const qreal free = spaceBelowLowestElement();
    if (free > 0)
        inset.bottom -= free;
    scrollView_->setContentInset(inset);

    EdgeInsets indicator = scrollView_->scrollIndicatorInsets();
    indicator.bottom = keyboard.height();
    scrollView_->setScrollIndicatorInsets(indicator);
}

void ZyFormView::handleKeyboardHide() {
    if (!scrollView_)
        return;
    EdgeInsets inset = scrollView_->contentInset();
    inset.bottom = 0;
    scrollView_->setContentInset(inset);
    EdgeInsets indicator = scrollView_->scrollIndicatorInsets();
    indicator.bottom = 0;
    scrollView_->setScrollIndicatorInsets(indicator);
}

// Distance from the bottom of the lowest element, or of the column at its natural height, to the
// form's bottom; negative when that point is below the form. Example: a form 800 high and an
// element at y 600, 50 high, give 150.
qreal ZyFormView::spaceBelowLowestElement() const {
    if (lowestElement_) {
        QWidget* superview = lowestElement_->parentWidget();
        // An element without a parent cannot be mapped, so it counts as no free space.
        if (!superview)
            return 0;
        const QRect frame = lowestElement_->geometry();
        // The position is mapped through global coordinates because the element may sit at any
        // depth inside the form.
        const QPoint topLeft = mapFromGlobal(superview->mapToGlobal(frame.topLeft()));
        return height() - topLeft.y() - frame.height();
    }
    if (!wholePageStackView_)
        return 0;
    // Where the column ends at its natural height, in the scroll content: the spacers' share of
    // spare height is not part of it.
    StackView* stack = wholePageStackView_.data();
    // heightForWidth is used when the column's height depends on its width, as with wrapping text.
    const int natural =
        stack->hasHeightForWidth() ? stack->heightForWidth(stack->width()) : stack->sizeHint().height();
    const int maxY = stack->geometry().y() + natural;
    return height() - maxY;
}

} // namespace signet
