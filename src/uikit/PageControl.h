#pragma once

#include <QColor>
#include <QWidget>

namespace signet {

// A row of dots, one per page, the current one highlighted. A click left or right of the current
// dot asks for the previous or next page.
class PageControl : public QWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    [[nodiscard]] int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    [[nodiscard]] int currentPage() const { return current_; }
    void setCurrentPage(int page);

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void previousRequested();
    void nextRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] QPointF dotCentre(int index) const;

    int pages_ = 0;
    int current_ = 0;
};

} // namespace signet
