#include "uikit/ScrollView.h"

#include <QVBoxLayout>

namespace signet {

ScrollView::ScrollView(QWidget* parent)
    : QScrollArea(parent)
    , holder_(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    // Scrolling is by wheel and drag; the scroll view never holds the keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(holder_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setWidget(holder_);
    // Clear like the viewport, so what lies under the scroll view shows through; setWidget has
    // just turned the content's background filling on.
    holder_->setAutoFillBackground(false);
}

void ScrollView::setContentView(QWidget* content) {
    auto* layout = static_cast<QVBoxLayout*>(holder_->layout());
    if (content_) {
        layout->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (content_)
        layout->addWidget(content_);
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
    contentInset_ = insets;
    applyInsets();
}

void ScrollView::setScrollIndicatorInsets(const EdgeInsets& insets) {
    indicatorInsets_ = insets;
}

void ScrollView::applyInsets() {
    holder_->layout()->setContentsMargins(
        qMax(0, qRound(contentInset_.left)), qMax(0, qRound(contentInset_.top)),
        qMax(0, qRound(contentInset_.right)), qMax(0, qRound(contentInset_.bottom)));
}

} // namespace signet
