#pragma once
#include <QCoro/QCoroTask>

#include <optional>

// QCoro::waitFor needs a default-constructible result; Either has none.
template<typename T>
QCoro::Task<void> storeResult(QCoro::Task<T> task, std::optional<T> *out)
{
    out->emplace(co_await std::move(task));
}

template<typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::optional<T> out;
    QCoro::waitFor(storeResult(std::move(task), &out));
    return std::move(*out);
}
