#pragma once
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>

namespace velmora {

template<typename Result>
struct WorkerOutcome
{
    std::optional<Result> value;
    std::exception_ptr error;
};

template<typename Result>
QCoro::Task<Result> awaitWorkerOutcome(QFuture<WorkerOutcome<Result>> future)
{
    WorkerOutcome<Result> outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

// Runs `work` on the global thread pool and resumes the caller on its own thread with the result,
// or rethrows exactly what `work` threw (QtConcurrent alone would turn a non-QException into a
// QUnhandledException and lose its message). `work` must take and return plain values.
// A plain function, not a coroutine: GCC 12 destroys lambda arguments of coroutines twice.
template<typename Work, typename Result = std::invoke_result_t<Work>>
QCoro::Task<Result> runOffLoop(Work work)
{
    QFuture<WorkerOutcome<Result>> future = QtConcurrent::run([work = std::move(work)]() mutable {
        WorkerOutcome<Result> outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    return awaitWorkerOutcome<Result>(std::move(future));
}

} // namespace velmora
