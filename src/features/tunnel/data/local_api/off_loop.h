#pragma once
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace velmora {

// The value of blocking work run on the global thread pool, or the exception it threw.
template<typename T>
struct OffLoop
{
    std::optional<T> value;
    std::exception_ptr error;

    // The value, or the work's exception raised again on the awaiting thread.
    T take()
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};

// Starts blocking work off the event loop. Keep the returned future in a named variable, await it
// and call take() on the result. Never co_await the QtConcurrent::run(...) temporary directly:
// GCC 12 frees a capturing lambda of a co_await operand twice (heap corruption under load).
template<typename F>
QFuture<OffLoop<std::invoke_result_t<F>>> startOffLoop(F fn)
{
    using T = std::invoke_result_t<F>;
    return QtConcurrent::run([fn = std::move(fn)]() -> OffLoop<T> {
        try {
            return {fn(), nullptr};
        } catch (...) {
            return {std::nullopt, std::current_exception()};
        }
    });
}

} // namespace velmora
