#pragma once

#include <memory>
#include <QString>
#include <type_traits>
#include <utility>
#include <vector>

class QLoggingCategory;

namespace signet {

enum class LogLevel { Default, Info, Debug, Error };

// One logger per component; its category is "<bundle id>.<category>" (QLoggingCategory), created
// once per name and kept for the process. Loggers are cheap to copy. Levels go to Qt as: default
// and info -> QtInfoMsg, debug -> QtDebugMsg, error -> QtCriticalMsg. Debug lines are off unless
// enabled through Qt's logging rules (QT_LOGGING_RULES="com.brackenmoor.signet1.*.debug=true").
class Logger {
public:
    explicit Logger(const char* category);

    void log(LogLevel level, const QString& message) const;
    void notice(const QString& message) const { log(LogLevel::Default, message); }
    void info(const QString& message) const { log(LogLevel::Info, message); }
    void debug(const QString& message) const { log(LogLevel::Debug, message); }
    // A debug line whose text is made only when debug lines of this category are enabled.
    template <typename Make, typename = std::enable_if_t<std::is_invocable_r_v<QString, Make>>>
    void debug(Make&& make) const {
        if (debugEnabled())
            log(LogLevel::Debug, std::forward<Make>(make)());
    }
    [[nodiscard]] bool debugEnabled() const;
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

// Test hook: collects every line logged in our categories while it lives (on any thread), in
// order, including lines written with qCInfo(logger.qtCategory()) and the like. It chains to the
// message handler installed before it, so lines are still printed.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<LogLine> lines() const;
    [[nodiscard]] bool contains(const QString& message) const;

private:
    struct State;
    std::shared_ptr<State> d;
};

} // namespace signet
