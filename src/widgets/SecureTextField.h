#pragma once

#include "identity/SecureBytes.h"

#include <QLineEdit>

namespace signet {

// A text field for a secret, a password or a rescue code. Its edits keep no undo history (a plain
// field keeps every typed character in one), and what it held is overwritten when its text is
// taken out, when it is erased and when it goes away: its text in place, its edit records by as
// many new ones. Copies the toolkit made and freed on the way (the text's shorter buffers while it
// grew, a shown rescue code's layout) are out of its reach.
class SecureTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit SecureTextField(QWidget* parent = nullptr);
    ~SecureTextField() override;

    // The text as UTF-8, in a buffer that wipes itself; the field keeps it.
    [[nodiscard]] SecureBytes secret() const;
    // The text as UTF-8, after which the field is erased.
    [[nodiscard]] SecureBytes takeSecret();
    // Overwrites what the field held and empties it; textChanged tells of the empty text.
    void erase();

protected:
    bool event(QEvent* event) override;

private:
    void overwrite();
    void forgetHistory();
    void noteChange(const QString& text);

    // How many edit records the field may have written since it was last overwritten, at most.
    qsizetype records_ = 0;
    qsizetype recordsSinceReset_ = 0;
    qsizetype length_ = 0;
    bool changedSinceReset_ = false;
    bool resetting_ = false;
};

} // namespace signet
