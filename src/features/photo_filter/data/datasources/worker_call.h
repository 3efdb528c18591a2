#pragma once
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>

namespace velmora {

// Runs a blocking function on the global thread pool and awaits it; an exception it throws is
// raised again in the awaiting coroutine, on the caller's thread.
template<typename F>
auto runOnWorker(F fn) -> QCoro::Task<std::invoke_result_t<F>>
{
    using T = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<T>) {
        std::exception_ptr error = co_await QtConcurrent::run([fn]() -> std::exception_ptr {
            try {
                fn();
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        });
        if (error)
            std::rethrow_exception(error);
    } else {
        using Outcome = std::pair<std::optional<T>, std::exception_ptr>;
        Outcome outcome = co_await QtConcurrent::run([fn]() -> Outcome {
            try {
                return {fn(), nullptr};
            } catch (...) {
                return {std::nullopt, std::current_exception()};
            }
        });
        if (outcome.second)
            std::rethrow_exception(outcome.second);
        co_return std::move(*outcome.first);
    }
}

// The text form of a captured exception.
QString exceptionText(const std::exception_ptr &error);

} // namespace velmora
