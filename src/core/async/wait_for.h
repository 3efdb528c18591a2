#pragma once
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace velmora {

// Runs a task to completion on a nested event loop and returns its value or rethrows its error.
// QCoro 0.8's own waitFor never returns when the task ends in an exception, so tests and the
// command line use this instead.
template<typename T>
T waitForTask(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto wrapper = [&]() -> QCoro::Task<void> {
            try {
                co_await std::move(task);
            } catch (...) {
                error = std::current_exception();
            }
        };
        QCoro::waitFor(wrapper());
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        auto wrapper = [&]() -> QCoro::Task<void> {
            try {
                result.emplace(co_await std::move(task));
            } catch (...) {
                error = std::current_exception();
            }
        };
        QCoro::waitFor(wrapper());
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace velmora
