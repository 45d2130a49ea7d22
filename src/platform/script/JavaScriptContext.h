#pragma once

#include <memory>
#include <optional>
#include <QString>
#include <QStringList>
#include <vector>

namespace signet {

// A fresh JavaScript context of its own. It belongs to the thread that made it; contexts share
// nothing, so each thread may make its own. The engine's compiler warnings about the scripts it
// runs (third-party code we do not change) are kept out of the log.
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

    // One call as above, read along several property paths: one text per path, absent where the
    // path meets undefined or null. Absent as a whole when the call itself gives nothing.
    [[nodiscard]] std::optional<std::vector<std::optional<QString>>>
    callForStrings(const QString& function, const QStringList& arguments,
                   const std::vector<QStringList>& propertyPaths);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace signet
