#pragma once
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

// QCoro::waitFor that also serves results without a default value and re-raises a task's exception
// after the wait (QCoro 0.8's own wait never returns when the task throws).
template<typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::optional<T> out;
    std::exception_ptr error;
    QCoro::waitFor([](QCoro::Task<T> t, std::optional<T> *o, std::exception_ptr *e) -> QCoro::Task<> {
        try {
            o->emplace(co_await std::move(t));
        } catch (...) {
            *e = std::current_exception();
        }
    }(std::move(task), &out, &error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*out);
}

inline void awaitTask(QCoro::Task<> task)
{
    std::exception_ptr error;
    QCoro::waitFor([](QCoro::Task<> t, std::exception_ptr *e) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            *e = std::current_exception();
        }
    }(std::move(task), &error));
    if (error)
        std::rethrow_exception(error);
}
