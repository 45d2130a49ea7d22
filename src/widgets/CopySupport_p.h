#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;

namespace signet {

class LongPressGestureRecognizer;

// The copy state a label carries, as a child object of the label.
class CopySupport : public QObject {
    Q_OBJECT
public:
    static CopySupport* of(const QLabel& label);
    static CopySupport& ensure(QLabel& label);
    ~CopySupport() override;

    bool copyingEnabled = false;
    bool useLongPress = true;
    bool secret = false;
    QPointer<LongPressGestureRecognizer> recognizer;
    QString copiedSecret;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CopySupport(QLabel& label);
    QLabel& label_;
};

} // namespace signet
