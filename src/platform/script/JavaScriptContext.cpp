#include "platform/script/JavaScriptContext.h"

#include <QJSEngine>
#include <QJSValue>
#include <QJSValueList>

namespace signet {

struct JavaScriptContext::State {
    QJSEngine engine;
};

JavaScriptContext::JavaScriptContext()
    : d(std::make_unique<State>()) {}

JavaScriptContext::~JavaScriptContext() = default;

bool JavaScriptContext::evaluate(const QString& script, const QString& fileName) {
    const QJSValue result = d->engine.evaluate(script, fileName);
    return !result.isError() && !d->engine.hasError();
}

std::optional<QString> JavaScriptContext::callForString(const QString& function, const QStringList& arguments,
                                                        const QStringList& propertyPath) {
    QJSValue callee = d->engine.globalObject().property(function);
    if (!callee.isCallable())
        return std::nullopt;
    QJSValueList values;
    for (const QString& argument : arguments)
        values << QJSValue(argument);
    QJSValue value = callee.call(values);
    if (value.isError() || d->engine.hasError())
        return std::nullopt;
    for (const QString& name : propertyPath) {
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        value = value.property(name);
    }
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace signet
