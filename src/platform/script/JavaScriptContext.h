#pragma once

#include <memory>
#include <optional>
#include <QString>
#include <QStringList>

namespace signet {

// A fresh JavaScript context of its own. It belongs to the thread that made it; contexts share
// nothing, so each thread may make its own.
class JavaScriptContext {
public:
    JavaScriptContext();
    ~JavaScriptContext();
    JavaScriptContext(const JavaScriptContext&) = delete;
    JavaScriptContext& operator=(const JavaScriptContext&) = delete;

    // Runs script text in the context; false when it throws.
    [[nodiscard]] bool evaluate(const QString& script, const QString& fileName = {});

    // Calls the global function with the texts as argument values (never as script source), then
    // follows the property names through the result. The text of the last value; absent when the
    // function is missing, throws, or a value on the way is undefined or null.
    [[nodiscard]] std::optional<QString> callForString(const QString& function, const QStringList& arguments,
                                                       const QStringList& propertyPath);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace signet
