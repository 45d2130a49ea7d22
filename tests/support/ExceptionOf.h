#pragma once

#include <exception>
#include <optional>

namespace signet::testing {

// A copy of the error when it is of type E; absent when there is none or it is of another type.
template <typename E> std::optional<E> exceptionOf(const std::exception_ptr& error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E& e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace signet::testing
