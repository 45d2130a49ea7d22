#pragma once

class QLabel;

namespace signet {

class GestureRecognizer;
class LongPressGestureRecognizer;

enum class EditAction { Copy, Cut, Paste, Select, SelectAll, Delete };

// Copy support that any label can carry: when copying is enabled, a long press on the label (or
// the copy shortcut while it has the focus) offers Copy, which puts the label's text on the
// clipboard. The state lives with the label and goes away with it.
[[nodiscard]] bool isCopyingEnabled(const QLabel& label);
void setIsCopyingEnabled(QLabel& label, bool enabled);
// True unless set otherwise.
[[nodiscard]] bool shouldUseLongPressGestureRecognizer(const QLabel& label);
void setShouldUseLongPressGestureRecognizer(QLabel& label, bool use);
// The label's long-press recogniser, or nullptr.
[[nodiscard]] LongPressGestureRecognizer* longPressGestureRecognizer(const QLabel& label);

[[nodiscard]] bool canBecomeFirstResponder(const QLabel& label);
// Only Copy, and only while copying is enabled.
[[nodiscard]] bool canPerformAction(const QLabel& label, EditAction action);
// Puts the label's text on the clipboard while copying is enabled (an empty label empties it).
void copy(QLabel& label);
// The recogniser's action: on the label's own recogniser beginning, the label takes the focus and
// the edit menu opens under it.
void longPressGestureRecognized(QLabel& label, GestureRecognizer& sender);

// A label showing a secret (a rescue code) marks what it copies as secret for clipboard managers
// and, when it goes away, clears the clipboard if it still holds the copied text.
[[nodiscard]] bool copiesSecretText(const QLabel& label);
void setCopiesSecretText(QLabel& label, bool secret);

} // namespace signet
