#include "widgets/SecureTextField.h"

#include <algorithm>
#include <QSignalBlocker>
#include <QValidator>

namespace signet {

namespace {

// An edit writes one record per character it removes or inserts, and at most two more.
constexpr qsizetype kRecordsBesideCharacters = 2;

// Overwrites the characters of the buffer that the text shares with every copy of it; the field's
// own text is such a copy. Literal texts live in read-only memory and are left alone.
void overwriteShared(QString& text) {
    if (text.isEmpty() || !text.data_ptr().isMutable())
        return;
    secureWipe(const_cast<QChar*>(text.constData()), static_cast<std::size_t>(text.size()) * sizeof(QChar));
}

} // namespace

SecureTextField::SecureTextField(QWidget* parent)
    : QLineEdit(parent) {
    setInputMethodHints(inputMethodHints() | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    connect(this, &QLineEdit::textChanged, this, &SecureTextField::noteChange);
}

SecureTextField::~SecureTextField() {
    const QSignalBlocker blocker(this);
    overwrite();
}

SecureBytes SecureTextField::secret() const {
    return SecureBytes::fromUtf8(text());
}

SecureBytes SecureTextField::takeSecret() {
    SecureBytes taken = secret();
    erase();
    return taken;
}

void SecureTextField::erase() {
    const bool hadText = !text().isEmpty();
    {
        // The filler that overwrites the records is nobody's business.
        const QSignalBlocker blocker(this);
        overwrite();
    }
    if (hadText)
        Q_EMIT textChanged(QString());
}

void SecureTextField::noteChange(const QString& text) {
    if (resetting_)
        return;
    // Whatever the edit was, it removed no more than the old text and inserted no more than the new.
    recordsSinceReset_ += length_ + text.size() + kRecordsBesideCharacters;
    length_ = text.size();
    changedSinceReset_ = true;
}

// Every event that changed the text (a key, a paste, a drop, an input method's commit) leaves no
// record behind: setting the text anew clears the field's history. The records' memory is reused
// from its start, so the most records ever written since the last overwrite is what to overwrite.
bool SecureTextField::event(QEvent* event) {
    const bool handled = QLineEdit::event(event);
    if (changedSinceReset_ && !resetting_)
        forgetHistory();
    return handled;
}

void SecureTextField::forgetHistory() {
    records_ = std::max(records_, recordsSinceReset_);
    recordsSinceReset_ = 0;
    changedSinceReset_ = false;
    resetting_ = true;
    const QSignalBlocker blocker(this);
    const int cursor = cursorPosition();
    const int start = selectionStart();
    const int length = selectionLength();
    // The same text, shared, not copied.
    setText(text());
    if (length > 0 && start == cursor)
        setSelection(start + length, -length);
    else if (length > 0)
        setSelection(start, length);
    else
        setCursorPosition(cursor);
    resetting_ = false;
}

void SecureTextField::overwrite() {
    QString held = text();
    overwriteShared(held);
    held = QString();
    resetting_ = true;
    const QValidator* validator = this->validator();
    setValidator(nullptr);
    setText(QString());
    records_ = std::max(records_, recordsSinceReset_);
    if (records_ > 0) {
        // New records, one per inserted character, over the old ones.
        const int room = maxLength();
        setMaxLength(32767);
        insert(QString(std::min<qsizetype>(records_, maxLength()), QLatin1Char('*')));
        setText(QString());
        setMaxLength(room);
    }
    setValidator(validator);
    records_ = 0;
    recordsSinceReset_ = 0;
    length_ = 0;
    changedSinceReset_ = false;
    resetting_ = false;
}

} // namespace signet
