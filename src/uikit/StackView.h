#pragma once

#include "uikit/EdgeInsets.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QBoxLayout;

namespace signet {

enum class StackAxis { Horizontal, Vertical };
enum class StackDistribution { Fill, FillEqually };
enum class StackAlignment { Fill, Leading, Center, Trailing };

// Arranges its views in a row or a column with a spacing between them. Hidden views take no
// room. The layout margins apply only when the arrangement is relative to them.
class StackView : public QWidget {
    Q_OBJECT
public:
    explicit StackView(QWidget* parent = nullptr);

    [[nodiscard]] StackAxis axis() const { return axis_; }
    void setAxis(StackAxis axis);
    [[nodiscard]] StackDistribution distribution() const { return distribution_; }
    void setDistribution(StackDistribution distribution);
    [[nodiscard]] StackAlignment alignment() const { return alignment_; }
    void setAlignment(StackAlignment alignment);
    [[nodiscard]] qreal spacing() const { return spacing_; }
    void setSpacing(qreal spacing);
    [[nodiscard]] EdgeInsets layoutMargins() const { return margins_; }
    void setLayoutMargins(const EdgeInsets& margins);
    [[nodiscard]] bool isLayoutMarginsRelativeArrangement() const { return marginsRelative_; }
    void setLayoutMarginsRelativeArrangement(bool relative);

    // The stack takes the view as a child.
    void addArrangedSubview(QWidget* view);
    void insertArrangedSubview(QWidget* view, int index);
    // The view stays a child of the stack, out of the arrangement.
    void removeArrangedSubview(QWidget* view);
    [[nodiscard]] QList<QWidget*> arrangedSubviews() const;
    // Sets a view's share of spare room along the axis (0 for none).
    void setStretch(QWidget* view, int stretch);

private:
    void relayout();
    [[nodiscard]] Qt::Alignment crossAlignment() const;

    QBoxLayout* layout_;
    QList<QPointer<QWidget>> arranged_;
    QHash<const QWidget*, int> stretch_;
    StackAxis axis_ = StackAxis::Horizontal;
    StackDistribution distribution_ = StackDistribution::Fill;
    StackAlignment alignment_ = StackAlignment::Fill;
    qreal spacing_ = 0;
    EdgeInsets margins_{8, 8, 8, 8};
    bool marginsRelative_ = false;
};

} // namespace signet
