/*
 * Wraps one QJSEngine per context to run scripts and call global functions, reading text out of
 * the results along property paths; a process-wide log filter, installed by the first context
 * made, hides the engine's compiler warnings.
 */
#include "platform/script/JavaScriptContext.h"

#include <QJSEngine>
#include <QJSValue>
#include <QJSValueList>
#include <QLoggingCategory>

#include <cstring>
#include <mutex>

namespace signet {

namespace {

// Null when no filter was installed before; set once by silenceCompilerWarningsOnce.
QLoggingCategory::CategoryFilter previousFilter = nullptr;

// The compiler's remarks on minified library code mean nothing to a user; everything else passes
// through whatever filter was installed before.
void withoutCompilerWarnings(QLoggingCategory* category) {
    if (previousFilter)
        previousFilter(category);
    if (std::strcmp(category->categoryName(), "qt.qml.compiler") == 0)
        category->setEnabled(QtWarningMsg, false);
}

void silenceCompilerWarningsOnce() {
    static std::once_flag once;
    std::call_once(once, [] { previousFilter = QLoggingCategory::installFilter(withoutCompilerWarnings); });
}

// Stops at the first undefined or null on the way; an empty path gives the value's own text.
// Example: path a, b over {a: {b: 5}} gives "5", and over {a: null} gives nothing.
std::optional<QString> textAlong(QJSValue value, const QStringList& propertyPath) {
    for (const QString& name : propertyPath) {
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        value = value.property(name);
    }
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

struct JavaScriptContext::State {
    QJSEngine engine;

    std::optional<QJSValue> call(const QString& function, const QStringList& arguments) {
        QJSValue callee = engine.globalObject().property(function);
        // A missing or non-callable global gives nothing rather than an exception.
        if (!callee.isCallable())
            return std::nullopt;
        QJSValueList values;
        for (const QString& argument : arguments)
            values << QJSValue(argument);
        QJSValue value = callee.call(values);
        // Either sign of a throw counts as failure.
        if (value.isError() || engine.hasError())
            return std::nullopt;
        return value;
    }
};

JavaScriptContext::JavaScriptContext() {
    // Installed before the engine exists, so the filter is in place for everything the engine
    // logs.
    silenceCompilerWarningsOnce();
    d = std::make_unique<State>();
}

JavaScriptContext::~JavaScriptContext() = default;

bool JavaScriptContext::evaluate(const QString& script, const QString& fileName) {
    const QJSValue result = d->engine.evaluate(script, fileName);
    return !result.isError() && !d->engine.hasError();
}

std::optional<QString> JavaScriptContext::callForString(const QString& function, const QStringList& arguments,
                                                        const QStringList& propertyPath) {
    const std::optional<QJSValue> value = d->call(function, arguments);
    if (!value)
        return std::nullopt;
    return textAlong(*value, propertyPath);
}

std::optional<std::vector<std::optional<QString>>>
JavaScriptContext::callForStrings(const QString& function, const QStringList& arguments,
                                  const std::vector<QStringList>& propertyPaths) {
    const std::optional<QJSValue> value = d->call(function, arguments);
    // An undefined or null result fails the whole call instead of giving one absent text per path.
    if (!value || value->isUndefined() || value->isNull())
        return std::nullopt;
    std::vector<std::optional<QString>> texts;
    texts.reserve(propertyPaths.size());
    for (const QStringList& path : propertyPaths)
        texts.push_back(textAlong(*value, path));
    return texts;
}

} // namespace signet
