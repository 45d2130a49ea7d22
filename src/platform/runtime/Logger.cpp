/*
 * Maps component names to process-lifetime Qt logging categories and writes each Logger line
 * through Qt's categorized logging. A process-wide message handler copies lines of the bundle's
 * categories into every live LogCapture. Logger::log stores the intended level in a thread-local
 * so the handler can tell default from info, since both reach Qt as info messages. The handler is
 * installed by the first LogCapture and chains to the handler that was there before.
 */
#include "platform/runtime/Logger.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QtGlobal>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace signet {

namespace {

constexpr const char* kBundleId = SIGNET_BUNDLE_ID;

struct CategoryEntry {
    // QLoggingCategory keeps the name pointer, so the bytes live beside it.
    std::string name;
    std::unique_ptr<QLoggingCategory> category;
};

std::mutex gCategoryMutex;

// Creates the category on the first use of a name and returns the same pointer after that. Entries
// are heap-allocated and never erased, so the name bytes and the category stay valid for the
// process. Example: component "sync" becomes "<bundle id>.sync".
const QLoggingCategory* categoryNamed(const char* component) {
    static std::map<std::string, std::unique_ptr<CategoryEntry>> categories;
    std::lock_guard lock(gCategoryMutex);
    auto& entry = categories[component];
    if (!entry) {
        entry = std::make_unique<CategoryEntry>();
        entry->name = std::string(kBundleId) + "." + component;
        // Info and above by default; logging rules can still turn debug lines on.
        entry->category = std::make_unique<QLoggingCategory>(entry->name.c_str(), QtInfoMsg);
    }
    return entry->category.get();
}

// The level of the line Logger::log is writing on this thread; Qt's message types cannot tell
// default from info.
thread_local std::optional<LogLevel> tWritingLevel;

// Fallback level for lines that did not come through Logger::log, such as qCWarning on
// qtCategory(); warnings are recorded as Default.
LogLevel levelOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return LogLevel::Debug;
    case QtInfoMsg:
        return LogLevel::Info;
    case QtWarningMsg:
        return LogLevel::Default;
    case QtCriticalMsg:
    case QtFatalMsg:
        return LogLevel::Error;
    }
    return LogLevel::Default;
}

} // namespace

namespace {

struct CaptureSink {
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

std::mutex gCaptureMutex;
std::vector<std::shared_ptr<CaptureSink>> gCaptures;
QtMessageHandler gPreviousHandler = nullptr;

// Only categories that start with the bundle id and a dot are captured, and that prefix is
// stripped from the recorded category. The previous handler is read under the lock but called
// outside it.
void captureHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArray prefix = QByteArray(kBundleId) + '.';
    if (context.category && QByteArray(context.category).startsWith(prefix)) {
        const LogLine line{QString::fromUtf8(context.category + prefix.size()),
                           tWritingLevel.value_or(levelOf(type)), message};
        std::lock_guard lock(gCaptureMutex);
        for (const auto& capture : gCaptures) {
            std::lock_guard captureLock(capture->mutex);
            capture->lines.push_back(line);
        }
    }
    QtMessageHandler previous;
    {
        std::lock_guard lock(gCaptureMutex);
        previous = gPreviousHandler;
    }
    if (previous)
        previous(type, context, message);
}

} // namespace

struct LogCapture::State : CaptureSink {};

Logger::Logger(const char* category)
    : category_(categoryNamed(category)) {}

void Logger::log(LogLevel level, const QString& message) const {
    // Clear's destructor resets the thread-local on every exit, so a later line written directly
    // through Qt on this thread does not inherit this level.
    tWritingLevel = level;
    struct Clear {
        ~Clear() { tWritingLevel.reset(); }
    } clear;
    switch (level) {
    case LogLevel::Default:
    case LogLevel::Info:
        // The message goes in as a "%s" argument, so any percent signs in it are printed
        // literally.
        qCInfo(*category_, "%s", qUtf8Printable(message));
        break;
    case LogLevel::Debug:
        qCDebug(*category_, "%s", qUtf8Printable(message));
        break;
    case LogLevel::Error:
        qCCritical(*category_, "%s", qUtf8Printable(message));
        break;
    }
}

bool Logger::debugEnabled() const {
    return category_->isDebugEnabled();
}

QString Logger::category() const {
    return QString::fromUtf8(category_->categoryName());
}

const QLoggingCategory& Logger::qtCategory() const {
    return *category_;
}

QString Logger::privateValue(const QString& value) {
    return privateLoggingEnabled() ? value : QStringLiteral("<private>");
}

bool Logger::privateLoggingEnabled() {
    return qEnvironmentVariable("SIGNET_LOG_PRIVATE") == QLatin1String("1");
}

LogCapture::LogCapture()
    : d(std::make_shared<State>()) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        // Installed once for the process; with no capture alive it only passes lines on.
        auto previous = qInstallMessageHandler(captureHandler);
        std::lock_guard lock(gCaptureMutex);
        gPreviousHandler = previous;
    });
    std::lock_guard lock(gCaptureMutex);
    // Kept as a shared sink that the handler writes to under gCaptureMutex; the destructor removes
    // it under the same lock.
    gCaptures.push_back(d);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(gCaptureMutex);
    gCaptures.erase(std::remove(gCaptures.begin(), gCaptures.end(), d), gCaptures.end());
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(d->mutex);
    return d->lines;
}

bool LogCapture::contains(const QString& message) const {
    std::lock_guard lock(d->mutex);
    return std::any_of(d->lines.begin(), d->lines.end(),
                       [&](const LogLine& line) { return line.message == message; });
}

} // namespace signet
