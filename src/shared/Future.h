#pragma once

#include "platform/runtime/Dispatch.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace signet {

// A one-shot promise of a value or an error, always held through std::shared_ptr. Observers added
// before it settles run, in order, inside the settling call on the settling thread; an observer
// added afterwards runs at once on the adding thread. Adding an observer and settling are
// serialised by a mutex, so every observer runs exactly once even when the two race; observers are
// always called outside that mutex, so they may add observers or settle other promises.
// A value type that carries no data is std::monostate.
template <typename Value, typename Error = std::exception_ptr>
class Future : public std::enable_shared_from_this<Future<Value, Error>> {
    struct Private {};

public:
    using ValueObserver = std::function<void(const Value&)>;
    using ErrorObserver = std::function<void(const Error&)>;
    using CompletionHandler = std::function<void(std::optional<Value>, std::optional<Error>)>;

    // The settling side. Copies share one link to the promise: the first resolve or reject through
    // any of them settles it and drops the link, later calls do nothing.
    class Resolver {
    public:
        void resolve(Value value) const {
            if (auto future = take())
                future->settle(std::move(value));
        }
        void resolve() const requires std::is_same_v<Value, std::monostate> { resolve(std::monostate{}); }
        void reject(Error error) const {
            if (auto future = take())
                future->fail(std::move(error));
        }

    private:
        friend class Future;
        struct Link {
            std::mutex mutex;
            std::shared_ptr<Future> future;
        };
        explicit Resolver(std::shared_ptr<Future> future)
            : link_(std::make_shared<Link>()) {
            link_->future = std::move(future);
        }
        std::shared_ptr<Future> take() const {
            std::lock_guard lock(link_->mutex);
            return std::exchange(link_->future, nullptr);
        }
        std::shared_ptr<Link> link_;
    };

    using ResolverFunction = std::function<void(Resolver)>;

    struct ResultCollection {
        std::vector<Value> rawValue;
    };
    struct ErrorCollection {
        std::vector<Error> rawValue;
    };

    explicit Future(Private) {}

    // Creates a pending promise and calls resolverFunction with its resolver before returning.
    [[nodiscard]] static std::shared_ptr<Future> make(const ResolverFunction& resolverFunction) {
        auto future = std::make_shared<Future>(Private{});
        if (resolverFunction)
            resolverFunction(Resolver(future));
        return future;
    }

    // The same, but resolverFunction is called later on queue, so creation returns first.
    [[nodiscard]] static std::shared_ptr<Future> make(DispatchQueue& queue,
                                                      ResolverFunction resolverFunction) {
        auto future = std::make_shared<Future>(Private{});
        queue.async([resolver = Resolver(future), resolverFunction = std::move(resolverFunction)] {
            if (resolverFunction)
                resolverFunction(resolver);
        });
        return future;
    }

    std::shared_ptr<Future> onSuccess(ValueObserver observer) {
        std::unique_lock lock(mutex_);
        if (value_) {
            lock.unlock();
            observer(*value_);
        } else {
            observers_.push_back(std::move(observer));
        }
        return this->shared_from_this();
    }

    std::shared_ptr<Future> onError(ErrorObserver observer) {
        std::unique_lock lock(mutex_);
        if (error_) {
            lock.unlock();
            observer(*error_);
        } else {
            errorObservers_.push_back(std::move(observer));
        }
        return this->shared_from_this();
    }

    // The observer never runs inside this call or the settling call: it is queued with a copy of
    // the value.
    std::shared_ptr<Future> onSuccess(DispatchQueue& queue, ValueObserver observer) {
        return onSuccess([&queue, observer = std::move(observer)](const Value& value) {
            queue.async([observer, value] { observer(value); });
        });
    }

    std::shared_ptr<Future> onError(DispatchQueue& queue, ErrorObserver observer) {
        return onError([&queue, observer = std::move(observer)](const Error& error) {
            queue.async([observer, error] { observer(error); });
        });
    }

    std::shared_ptr<Future> onComplete(CompletionHandler handler) {
        std::unique_lock lock(mutex_);
        if (value_) {
            lock.unlock();
            handler(*value_, std::nullopt);
        } else if (error_) {
            lock.unlock();
            handler(std::nullopt, *error_);
        } else {
            observers_.push_back([handler](const Value& value) { handler(value, std::nullopt); });
            errorObservers_.push_back([handler](const Error& error) { handler(std::nullopt, error); });
        }
        return this->shared_from_this();
    }

    [[nodiscard]] std::optional<Value> value() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    [[nodiscard]] std::optional<Error> error() const {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    void settle(Value value) {
        {
            std::lock_guard lock(mutex_);
            if (value_ || error_)
                return;
            value_ = std::move(value);
        }
        // Once the value is stored nothing is appended to observers_ any more, so the list can be
        // walked without the mutex.
        for (const auto& observer : observers_)
            observer(*value_);
    }

    void fail(Error error) {
        {
            std::lock_guard lock(mutex_);
            if (value_ || error_)
                return;
            error_ = std::move(error);
        }
        for (const auto& observer : errorObservers_)
            observer(*error_);
    }

    mutable std::mutex mutex_;
    std::optional<Value> value_;
    std::optional<Error> error_;
    // Kept for the promise's life, as the observers' captures may be relied on to live that long.
    std::vector<ValueObserver> observers_;
    std::vector<ErrorObserver> errorObservers_;
};

// Combinators over promises of one value and error type.
namespace Futures {

namespace detail {

template <typename Value, typename Error>
std::shared_ptr<
    Future<typename Future<Value, Error>::ResultCollection, typename Future<Value, Error>::ErrorCollection>>
gather(const std::vector<std::shared_ptr<Future<Value, Error>>>& futures, bool resolveOnAnyValue) {
    using Input = Future<Value, Error>;
    using Output = Future<typename Input::ResultCollection, typename Input::ErrorCollection>;
    struct Gathering {
        std::mutex mutex;
        std::vector<Value> values;
        std::vector<Error> errors;
        std::size_t expected = 0;
        std::optional<typename Output::Resolver> resolver;
    };
    auto gathering = std::make_shared<Gathering>();
    gathering->expected = futures.size();
    auto result = Output::make([&](typename Output::Resolver resolver) { gathering->resolver = resolver; });
    for (const auto& future : futures) {
        future->onComplete(
            [gathering, resolveOnAnyValue](std::optional<Value> value, std::optional<Error> error) {
                std::vector<Value> values;
                std::vector<Error> errors;
                {
                    std::lock_guard lock(gathering->mutex);
                    if (value)
                        gathering->values.push_back(std::move(*value));
                    else if (error)
                        gathering->errors.push_back(std::move(*error));
                    if (gathering->values.size() + gathering->errors.size() != gathering->expected)
                        return;
                    values = std::move(gathering->values);
                    errors = std::move(gathering->errors);
                }
                const bool resolve = resolveOnAnyValue ? !values.empty() : errors.empty();
                if (resolve)
                    gathering->resolver->resolve({std::move(values)});
                else
                    gathering->resolver->reject({std::move(errors)});
            });
    }
    return result;
}

} // namespace detail

// Resolves with every value when all inputs succeed, else rejects with all the errors, once the
// last input settles. An empty list gives a promise that never settles.
template <typename Value, typename Error>
auto all(const std::vector<std::shared_ptr<Future<Value, Error>>>& futures) {
    return detail::gather(futures, false);
}

// Resolves with the values that arrived when at least one input succeeds, else rejects with all
// the errors, once the last input settles. An empty list gives a promise that never settles.
template <typename Value, typename Error>
auto any(const std::vector<std::shared_ptr<Future<Value, Error>>>& futures) {
    return detail::gather(futures, true);
}

// Settles like the first input to settle; later settlements are ignored.
template <typename Value, typename Error>
std::shared_ptr<Future<Value, Error>>
first(const std::vector<std::shared_ptr<Future<Value, Error>>>& futures) {
    using Output = Future<Value, Error>;
    std::optional<typename Output::Resolver> resolver;
    auto result = Output::make([&](typename Output::Resolver r) { resolver = r; });
    for (const auto& future : futures) {
        future->onSuccess([r = *resolver](const Value& value) { r.resolve(value); });
        future->onError([r = *resolver](const Error& error) { r.reject(error); });
    }
    return result;
}

} // namespace Futures

} // namespace signet
