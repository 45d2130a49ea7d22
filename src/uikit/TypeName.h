#pragma once

#include <QString>
#include <typeinfo>

namespace signet {

// The name of a type as written in code, without its namespaces ("signet::Foo" gives "Foo").
[[nodiscard]] QString unqualifiedTypeName(const std::type_info& type);

} // namespace signet
