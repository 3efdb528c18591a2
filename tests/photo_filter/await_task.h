#pragma once
#include "core/async/wait_for.h"

// Runs a task to completion in a test and returns its value or rethrows its error.
template<typename T>
T awaitTask(QCoro::Task<T> task)
{
    return velmora::waitForTask(std::move(task));
}
