#pragma once
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

// Runs a task to completion in a nested event loop. QCoro 0.8's waitFor never returns when the
// task throws, and needs a default-constructible result; this rethrows and takes any result.
template<typename T>
QCoro::Task<> storeTaskOutcome(QCoro::Task<T> task, std::optional<T> *value, std::exception_ptr *error)
{
    try {
        value->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
}

template<typename T>
T runTask(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    QCoro::waitFor(storeTaskOutcome(std::move(task), &value, &error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}
