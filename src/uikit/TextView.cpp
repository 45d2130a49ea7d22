/*
 * A plain-text QTextEdit with a transparent base that paints its own rounded background. With
 * scrolling off, it reports a height for a width so layouts size it to its text. The alignment
 * lives in alignment_ and is reapplied to the default text option and to every existing block
 * whenever the text, alignment or font changes.
 */
#include "uikit/TextView.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

namespace signet {

TextView::TextView(QWidget* parent)
    : QTextEdit(parent) {
    // Auto-fill is turned off on both the viewport and the widget, and Base is made transparent,
    // so only paintEvent's rounded fill shows and no square corners are left.
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    document()->setDocumentMargin(8);
    // Any change in the laid-out text size makes layouts query heightForWidth again.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
}

TextView::TextView(const QRect& frame, QWidget* parent)
    : TextView(parent) {
    setGeometry(frame);
}

void TextView::setText(const QString& text) {
    // setPlainText rebuilds the blocks, so the alignment must be merged into them again.
    setPlainText(text);
    applyFormat();
}

void TextView::setTextAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    applyFormat();
}

QColor TextView::textColor() const {
    return palette().color(QPalette::Text);
}

void TextView::setTextColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void TextView::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    viewport()->update();
}

void TextView::setCornerRadius(qreal radius) {
    cornerRadius_ = radius;
    viewport()->update();
}

void TextView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    // With scrolling off the view grows instead of scrolling: its height comes from
    // heightForWidth, and the Preferred policy keeps it from stretching beyond that.
    const auto policy = enabled ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setVerticalScrollBarPolicy(policy);
    setHorizontalScrollBarPolicy(policy);
    QSizePolicy sizing = sizePolicy();
    sizing.setHeightForWidth(!enabled);
    sizing.setVerticalPolicy(enabled ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    setSizePolicy(sizing);
    updateGeometry();
}

void TextView::setTextFont(const QFont& font) {
    setFont(font);
    // The document's default font is set as well as the widget font, so the text is laid out with
    // the new font.
    document()->setDefaultFont(font);
    applyFormat();
}

void TextView::applyFormat() {
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment_);
    document()->setDefaultTextOption(option);
    // Text already in the document keeps the block format it was made with.
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setAlignment(alignment_);
    cursor.mergeBlockFormat(block);
    updateGeometry();
}

int TextView::heightForWidth(int width) const {
    // A clone is measured so that the trial width leaves the shown document's layout untouched.
    // For example, heightForWidth(200) lays the text out 200 wide and rounds the resulting height
    // up.
    QTextDocument* doc = document()->clone();
    doc->setTextWidth(width);
    const int height = qCeil(doc->size().height());
    delete doc;
    return height;
}

QSize TextView::sizeHint() const {
    if (scrollEnabled_)
        return QTextEdit::sizeHint();
    // A view that has no width yet, or is narrower than 100, is measured at 100 pixels, so a fresh
    // view still gets a real text height.
    const int w = qMax(100, width());
    return QSize(w, heightForWidth(w));
}

QSize TextView::minimumSizeHint() const {
    if (scrollEnabled_)
        return QTextEdit::minimumSizeHint();
    // A minimum width of 0 lets the layout narrow the view freely; the height is that of the text
    // at the current width (at least 100).
    return QSize(0, heightForWidth(qMax(100, width())));
}

void TextView::paintEvent(QPaintEvent* event) {
    // An invalid or fully transparent colour skips the fill, so whatever is behind the view shows
    // through.
    if (backgroundColor_.isValid() && backgroundColor_.alpha() > 0) {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(viewport()->rect()), cornerRadius_, cornerRadius_);
        painter.fillPath(path, backgroundColor_);
    }
    // The text is drawn after the background so it sits on top.
    QTextEdit::paintEvent(event);
}

} // namespace signet
