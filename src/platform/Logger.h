#pragma once

#include <QString>
#include <vector>

class QLoggingCategory;

namespace signet {

enum class LogLevel { Default, Info, Debug, Error };

// One logger per component; its category is "<bundle id>.<category>" (QLoggingCategory).
// Loggers are cheap to copy and meant to be created once per component.
class Logger {
public:
    explicit Logger(const char* category);

    void log(LogLevel level, const QString& message) const;
    void notice(const QString& message) const { log(LogLevel::Default, message); }
    void info(const QString& message) const { log(LogLevel::Info, message); }
    void debug(const QString& message) const { log(LogLevel::Debug, message); }
    void error(const QString& message) const { log(LogLevel::Error, message); }

    [[nodiscard]] QString category() const;
    [[nodiscard]] const QLoggingCategory& qtCategory() const;

    // A value marked private: "<private>" unless SIGNET_LOG_PRIVATE=1 is set.
    [[nodiscard]] static QString privateValue(const QString& value);
    [[nodiscard]] static bool privateLoggingEnabled();

private:
    const QLoggingCategory* category_;
};

struct LogLine {
    QString category;
    LogLevel level;
    QString message;
};

// Test hook: collects every line logged while it lives (on any thread), in order.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<LogLine> lines() const;
    [[nodiscard]] bool contains(const QString& message) const;
};

} // namespace signet
