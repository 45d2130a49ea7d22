/*
 * Builds a modal alert's widgets lazily from its title, message and actions, then turns clicks and
 * Escape into one chosen action. The constructor and addAction only store data; loadView creates a
 * dimmed backdrop, a centred rounded box, the labels and one Button per action. Clicks and the
 * Escape filter both call choose, which lets only the first choice through.
 */
#include "uikit/AlertController.h"

#include "uikit/Button.h"
#include "uikit/Label.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace signet {

namespace {

constexpr int kBoxWidth = 270;
// Black at 40 percent opacity (102 of 255) over the screen beneath.
const QColor kDim(0, 0, 0, 102);
const QColor kBox(242, 242, 247);
const QColor kSeparator(60, 60, 67, 72);
const QColor kButtonText(0, 122, 255);
const QColor kDestructiveText(255, 59, 48);

// The dimmed backdrop; it takes every click so nothing under the alert gets one.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), kDim);
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

class AlertBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(path, kBox);
    }
};

// A one-pixel line, filled with its palette's Window colour because autoFillBackground paints that
// role.
QWidget* separator(QWidget* parent, bool vertical) {
    auto* line = new QWidget(parent);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, kSeparator);
    line->setPalette(p);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}

} // namespace

AlertController::AlertController(std::optional<QString> title, std::optional<QString> message,
                                 AlertControllerStyle style)
    : title_(std::move(title))
    , message_(std::move(message))
    , style_(style) {
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

void AlertController::addAction(AlertAction action) {
    // All actions must be added before the view loads: loadView builds the buttons once from
    // actions_, so a later action would get no button.
    Q_ASSERT(!isViewLoaded());
    actions_.push_back(std::move(action));
}

Button* AlertController::buttonAt(std::size_t index) const {
    // Null before the view has loaded, since only loadView fills buttons_, and for an index past
    // the last action.
    return index < buttons_.size() ? buttons_[index] : nullptr;
}

void AlertController::loadView() {
    auto* backdrop = new Backdrop;
    backdrop->setObjectName(QStringLiteral("alertBackdrop"));
    // The backdrop takes keyboard focus so that Escape presses land on it and reach the event
    // filter installed below.
    backdrop->setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(backdrop);
    auto* box = new AlertBox(backdrop);
    box->setObjectName(QStringLiteral("alertBox"));
    box->setFixedWidth(kBoxWidth);
    outer->addWidget(box, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(16, 19, 16, 19);
    texts->setSpacing(4);
    // A title or message given as an empty string still gets its label; only nullopt leaves it
    // out.
    if (title_) {
        auto* label = new Label(box);
        label->setObjectName(QStringLiteral("alertTitle"));
        QFont font = label->font();
        font.setPixelSize(17);
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
        label->setTextColor(QColor(0, 0, 0));
        label->setAlignment(Qt::AlignCenter);
        label->setNumberOfLines(0);
        label->setText(*title_);
        texts->addWidget(label);
    }
    if (message_) {
        auto* label = new Label(box);
        label->setObjectName(QStringLiteral("alertMessage"));
        QFont font = label->font();
        font.setPixelSize(13);
        label->setFont(font);
        label->setTextColor(QColor(0, 0, 0));
        label->setAlignment(Qt::AlignCenter);
        label->setNumberOfLines(0);
        label->setText(*message_);
        texts->addWidget(label);
    }
    column->addLayout(texts);

    // Two buttons sit side by side, more stack up.
    const bool row = actions_.size() == 2;
    // Only two actions share a row; otherwise the buttons go straight into the column and this
    // layout is deleted unused.
    QBoxLayout* buttons = row ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    buttons->setSpacing(0);
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        const AlertAction& action = actions_[i];
        // With two actions, one horizontal line goes above the row and one vertical line between
        // the buttons; with three, each button gets a line above it.
        if (!row || i == 0)
            column->addWidget(separator(box, false));
        else
            buttons->addWidget(separator(box, true));
        auto* button = new Button(box);
        button->setObjectName(QStringLiteral("alertAction%1").arg(i));
        button->setTitle(action.title);
        button->setTitleColor(action.style == AlertActionStyle::Destructive ? kDestructiveText : kButtonText);
        QFont font = button->font();
        font.setPixelSize(17);
        font.setWeight(action.style == AlertActionStyle::Cancel ? QFont::DemiBold : QFont::Normal);
        button->setTitleFont(font);
        button->setFixedHeight(44);
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &Button::clicked, this, [this, i] { choose(i); });
        buttons_.push_back(button);
        if (row)
            buttons->addWidget(button, 1);
        else
            column->addWidget(button);
    }
    if (row)
        column->addLayout(buttons);
    else
        delete buttons;

    backdrop->installEventFilter(this);
    setView(backdrop);
}

void AlertController::choose(std::size_t index) {
    // Only the first choice counts: a second click or Escape during dismissal is ignored, as is an
    // index with no action.
    if (chosen_ || index >= actions_.size())
        return;
    chosen_ = true;
    // Moved out into a local, so the call below runs it from there; the stored action keeps no
    // handler.
    std::function<void()> handler = std::move(actions_[index].handler);
    // Dismissed first, so that the handler may present again from the same screen.
    dismiss(true);
    if (handler)
        handler();
}

bool AlertController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewIfLoaded() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The first action of Cancel style is chosen; with none, Escape goes to the base filter
        // like any other event.
        for (std::size_t i = 0; i < actions_.size(); ++i) {
            if (actions_[i].style == AlertActionStyle::Cancel) {
                choose(i);
                return true;
            }
        }
    }
    return ViewController::eventFilter(watched, event);
}

} // namespace signet
