#pragma once

#include <exception>
#include <QString>

namespace signet {

// The text the user is shown for an error that ended a login: the error's own localized
// description where it has one, its message otherwise, and empty for no error.
[[nodiscard]] QString localizedErrorDescription(const std::exception_ptr& error);

} // namespace signet
