#pragma once
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>

namespace velmora {

namespace detail {

template<typename T>
struct WorkerOutcome
{
    std::optional<T> value;
    std::exception_ptr error;
};

template<>
struct WorkerOutcome<void>
{
    std::exception_ptr error;
};

template<typename T>
QCoro::Task<T> awaitWorker(QFuture<WorkerOutcome<T>> future)
{
    WorkerOutcome<T> outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*outcome.value);
}

} // namespace detail

// Runs a blocking function on the global thread pool and awaits it; an exception it throws is
// raised again in the awaiting coroutine, on the caller's thread.
// GCC 12 can destroy some temporaries of a co_await expression twice (lambdas and braced
// aggregates written inside it, arguments of a coroutine called in "co_return co_await"); so pass a
// named function object and await a named task.
template<typename F>
auto runOnWorker(F fn) -> QCoro::Task<std::invoke_result_t<F>>
{
    using T = std::invoke_result_t<F>;
    using Outcome = detail::WorkerOutcome<T>;
    QFuture<Outcome> future = QtConcurrent::run([fn = std::move(fn)]() -> Outcome {
        try {
            if constexpr (std::is_void_v<T>) {
                fn();
                return Outcome{nullptr};
            } else {
                return Outcome{fn(), nullptr};
            }
        } catch (...) {
            if constexpr (std::is_void_v<T>)
                return Outcome{std::current_exception()};
            else
                return Outcome{std::nullopt, std::current_exception()};
        }
    });
    return detail::awaitWorker<T>(std::move(future));
}

} // namespace velmora
