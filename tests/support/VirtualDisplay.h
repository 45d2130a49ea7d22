#pragma once

// An X server of the test's own, for a program that must take key presses as a person makes
// them: the keys go through the server (XTEST) to the window that has the input focus.

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace signet::testing {

class VirtualDisplay {
public:
    VirtualDisplay() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return;
        // The server picks a free display and writes its number once it takes connections.
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("%1x%2x24").arg(bounds().width()).arg(bounds().height())});
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(kPatienceMs))
            number += server_.readAllStandardOutput();
        if (number.contains('\n'))
            name_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }
    ~VirtualDisplay() {
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.terminate();
        if (!server_.waitForFinished(kPatienceMs)) {
            server_.kill();
            server_.waitForFinished();
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    [[nodiscard]] bool isValid() const { return !name_.isEmpty(); }
    // The value of DISPLAY for a program that shows its windows here.
    [[nodiscard]] QString name() const { return name_; }

    // The screen's size, a common laptop's.
    [[nodiscard]] static QRect bounds() { return {0, 0, 1024, 768}; }

    // Types the text, one key press after another.
    bool type(const QString& text) const {
        return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }
    // Presses and releases a key, named as X names it ("Return", "Tab").
    bool key(const QString& name) const { return xdotool({QStringLiteral("key"), name}); }

private:
    static constexpr int kPatienceMs = 10000;

    bool xdotool(const QStringList& arguments) const {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), name_);
        tool.setProcessEnvironment(environment);
        tool.setProcessChannelMode(QProcess::ForwardedChannels);
        tool.start(QStringLiteral("xdotool"), arguments);
        return tool.waitForFinished(kPatienceMs) && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
    }

    QProcess server_;
    QString name_;
};

} // namespace signet::testing
