/*
 * Keeps the arranged views as a list of guarded pointers and rebuilds its QBoxLayout from that
 * list after every change of views or settings. The list, not the layout, records the order:
 * relayout empties the layout and adds each live view again, so views destroyed elsewhere drop
 * out. Stretch is stored per view and ignored when the distribution fills equally.
 */
#include "uikit/StackView.h"

#include <QBoxLayout>

namespace signet {

StackView::StackView(QWidget* parent)
    : QWidget(parent)
    , layout_(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    relayout();
}

void StackView::setAxis(StackAxis axis) {
    axis_ = axis;
    relayout();
}

void StackView::setDistribution(StackDistribution distribution) {
    distribution_ = distribution;
    relayout();
}

void StackView::setAlignment(StackAlignment alignment) {
    alignment_ = alignment;
    relayout();
}

void StackView::setSpacing(qreal spacing) {
    spacing_ = spacing;
    relayout();
}

void StackView::setLayoutMargins(const EdgeInsets& margins) {
    margins_ = margins;
    relayout();
}

void StackView::setLayoutMarginsRelativeArrangement(bool relative) {
    marginsRelative_ = relative;
    relayout();
}

void StackView::addArrangedSubview(QWidget* view) {
    insertArrangedSubview(view, static_cast<int>(arranged_.size()));
}

void StackView::insertArrangedSubview(QWidget* view, int index) {
    Q_ASSERT(view);
    if (!view)
        return;
    // Removing the view first turns re-inserting a view already in the stack into a move. The
    // index is then clamped to the shortened list, so -1 goes to the start and a too-large index
    // to the end.
    arranged_.removeAll(view);
    arranged_.insert(qBound(0, index, static_cast<int>(arranged_.size())), view);
    if (view->parentWidget() != this)
        view->setParent(this);
    relayout();
    // A view that was explicitly hidden stays hidden; any other view is shown, because a child
    // added to a visible widget is not shown on its own.
    if (!view->isHidden() || !view->testAttribute(Qt::WA_WState_ExplicitShowHide))
        view->show();
}

void StackView::removeArrangedSubview(QWidget* view) {
    arranged_.removeAll(view);
    stretch_.remove(view);
    layout_->removeWidget(view);
    relayout();
}

QList<QWidget*> StackView::arrangedSubviews() const {
    QList<QWidget*> result;
    for (const auto& view : arranged_)
        if (view)
            result.append(view.data());
    return result;
}

void StackView::setStretch(QWidget* view, int stretch) {
    stretch_.insert(view, stretch);
    relayout();
}

Qt::Alignment StackView::crossAlignment() const {
    const bool vertical = axis_ == StackAxis::Vertical;
    switch (alignment_) {
    case StackAlignment::Fill:
        // An empty alignment lets the layout stretch the view across the cross axis.
        return {};
    case StackAlignment::Leading:
        return vertical ? Qt::AlignLeft : Qt::AlignTop;
    case StackAlignment::Center:
        return vertical ? Qt::AlignHCenter : Qt::AlignVCenter;
    case StackAlignment::Trailing:
        return vertical ? Qt::AlignRight : Qt::AlignBottom;
    }
    return {};
}

void StackView::relayout() {
    while (layout_->count() > 0)
        delete layout_->takeAt(0);
    layout_->setDirection(axis_ == StackAxis::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    layout_->setSpacing(qRound(spacing_));
    layout_->setContentsMargins(marginsRelative_ ? margins_.toMargins() : QMargins());
    for (const auto& view : arranged_) {
        if (!view)
            continue;
        // With FillEqually every view gets stretch 1, so spare room is shared evenly; otherwise a
        // view without a stored stretch gets 0.
        const int stretch =
            distribution_ == StackDistribution::FillEqually ? 1 : stretch_.value(view.data(), 0);
        layout_->addWidget(view, stretch, crossAlignment());
    }
}

} // namespace signet
