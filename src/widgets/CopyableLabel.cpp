/*
 * Gives any QLabel optional copy behaviour through a named CopySupport child object. That object
 * holds the label's flags, filters its key presses for the copy shortcut and keeps an optional
 * long-press recogniser. Setters create the object on demand through ensure, while getters use of
 * and fall back to defaults when it is absent. Secret text is tagged with a clipboard-manager hint
 * and remembered, so the CopySupport destructor can clear the clipboard if that text is still
 * there.
 */
#include "widgets/CopyableLabel.h"

#include "uikit/LongPressGestureRecognizer.h"
#include "widgets/CopySupport_p.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>

namespace signet {

namespace {

const char* const kSupportName = "signet.copySupport";
const char* const kPasswordHint = "x-kde-passwordManagerHint";

// Rebuilds the recogniser from the current flags. The old one is deleted first so toggling never
// leaves two, and a new one is made only when long press and copying are both enabled.
void setUpRecognizer(QLabel& label) {
    CopySupport& support = CopySupport::ensure(label);
    if (support.recognizer) {
        delete support.recognizer.data();
        support.recognizer = nullptr;
    }
    if (support.useLongPress && support.copyingEnabled) {
        // Mouse events must reach the label again for the recogniser to see a press.
        label.setAttribute(Qt::WA_TransparentForMouseEvents, false);
        auto* recognizer = new LongPressGestureRecognizer(&label);
        recognizer->setObjectName(QStringLiteral("copyLongPress"));
        // The label is both the connection's context and guarded, so the slot never runs on a
        // destroyed label.
        QPointer<QLabel> guard = &label;
        QObject::connect(recognizer, &GestureRecognizer::recognized, &label,
                         [guard](GestureRecognizer* sender) {
                             if (guard && sender)
                                 longPressGestureRecognized(*guard, *sender);
                         });
        support.recognizer = recognizer;
    }
}

} // namespace

CopySupport::CopySupport(QLabel& label)
    : QObject(&label)
    , label_(label) {
    setObjectName(QString::fromLatin1(kSupportName));
    label.installEventFilter(this);
}

CopySupport::~CopySupport() {
    // There is nothing to clear unless a secret was copied, and without a QApplication the
    // clipboard cannot be reached during teardown.
    if (!secret || copiedSecret.isEmpty() || !qApp)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared only when it still holds this text, so anything copied later stays.
    if (clipboard->text() == copiedSecret)
        clipboard->clear();
}

CopySupport* CopySupport::of(const QLabel& label) {
    // Only a direct child with this name counts, so ensure never adds a second support object.
    return label.findChild<CopySupport*>(QString::fromLatin1(kSupportName), Qt::FindDirectChildrenOnly);
}

CopySupport& CopySupport::ensure(QLabel& label) {
    if (CopySupport* existing = of(label))
        return *existing;
    return *new CopySupport(label);
}

bool CopySupport::eventFilter(QObject* watched, QEvent* event) {
    // The copy shortcut is consumed only while copying is enabled; other keys reach the label.
    if (watched == &label_ && event->type() == QEvent::KeyPress && copyingEnabled &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copy(label_);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool isCopyingEnabled(const QLabel& label) {
    const CopySupport* support = CopySupport::of(label);
    return support && support->copyingEnabled;
}

void setIsCopyingEnabled(QLabel& label, bool enabled) {
    CopySupport::ensure(label).copyingEnabled = enabled;
    // A label that copies can hold the focus, as the responder the copy command goes to.
    label.setFocusPolicy(enabled ? Qt::ClickFocus : Qt::NoFocus);
    setUpRecognizer(label);
}

bool shouldUseLongPressGestureRecognizer(const QLabel& label) {
    const CopySupport* support = CopySupport::of(label);
    return !support || support->useLongPress;
}

void setShouldUseLongPressGestureRecognizer(QLabel& label, bool use) {
    CopySupport::ensure(label).useLongPress = use;
    setUpRecognizer(label);
}

LongPressGestureRecognizer* longPressGestureRecognizer(const QLabel& label) {
    const CopySupport* support = CopySupport::of(label);
    return support ? support->recognizer.data() : nullptr;
}

bool canBecomeFirstResponder(const QLabel& label) {
    return isCopyingEnabled(label);
}

bool canPerformAction(const QLabel& label, EditAction action) {
    return action == EditAction::Copy && isCopyingEnabled(label);
}

void copy(QLabel& label) {
    if (!isCopyingEnabled(label))
        return;
    CopySupport& support = CopySupport::ensure(label);
    auto* data = new QMimeData;
    data->setText(label.text());
    if (support.secret) {
        data->setData(QString::fromLatin1(kPasswordHint), QByteArrayLiteral("secret"));
        support.copiedSecret = label.text();
    }
    QGuiApplication::clipboard()->setMimeData(data);
}

void longPressGestureRecognized(QLabel& label, GestureRecognizer& sender) {
    const CopySupport* support = CopySupport::of(label);
    // Signals from a recogniser that has since been replaced are ignored, as are states other than
    // Began, so one press opens one menu.
    if (!support || !support->recognizer || support->recognizer.data() != &sender ||
        sender.state() != GestureRecognizerState::Began)
        return;
    label.setFocus(Qt::MouseFocusReason);
    auto* menu = new QMenu(&label);
    menu->setObjectName(QStringLiteral("copyMenu"));
    // The menu deletes itself once closed, so repeated presses do not pile menus up under the
    // label.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QLabel> guard = &label;
    menu->addAction(QStringLiteral("Copy"), &label, [guard] {
        if (guard)
            copy(*guard);
    });
    const QSize size = menu->sizeHint();
    // Centres the menu under the label: a 200-wide label and an 80-wide menu put it at x = 60,
    // just below the bottom edge.
    menu->popup(label.mapToGlobal(QPoint((label.width() - size.width()) / 2, label.height())));
}

bool copiesSecretText(const QLabel& label) {
    const CopySupport* support = CopySupport::of(label);
    return support && support->secret;
}

void setCopiesSecretText(QLabel& label, bool secret) {
    CopySupport::ensure(label).secret = secret;
}

} // namespace signet
