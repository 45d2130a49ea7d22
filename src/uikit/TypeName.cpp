/*
 * Demangles a type_info name with the Itanium ABI demangler and falls back to the raw name when
 * demangling fails. It then strips the namespaces in front of the outermost name.
 */
#include "uikit/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace signet {

QString unqualifiedTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so std::free is the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    QString name =
        (status == 0 && demangled) ? QString::fromUtf8(demangled.get()) : QString::fromUtf8(type.name());
    // Strip the namespaces of the outermost name only; template arguments keep theirs.
    const qsizetype templateStart = name.indexOf(QLatin1Char('<'));
    const QString head = templateStart < 0 ? name : name.left(templateStart);
    const qsizetype lastScope = head.lastIndexOf(QStringLiteral("::"));
    if (lastScope >= 0)
        name.remove(0, lastScope + 2);
    return name;
}

} // namespace signet
