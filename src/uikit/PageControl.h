#pragma once

#include <optional>
#include <QColor>
#include <QWidget>

namespace signet {

// A row of dots, one per page, the current one highlighted. A click on a dot asks for its page; a
// click beside the row asks for the previous or next page, by the side of the current dot.
class PageControl : public QWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    [[nodiscard]] int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    [[nodiscard]] int currentPage() const { return current_; }
    void setCurrentPage(int page);

    [[nodiscard]] QSize sizeHint() const override;
    // Where the dot of that page is drawn.
    [[nodiscard]] QPointF dotCentre(int index) const;

Q_SIGNALS:
    void previousRequested();
    void nextRequested();
    void pageRequested(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The dot whose cell holds x, if any.
    [[nodiscard]] std::optional<int> dotAt(qreal x) const;

    int pages_ = 0;
    int current_ = 0;
};

} // namespace signet
