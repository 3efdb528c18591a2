#pragma once
#include <QFuture>
#include <QPromise>

#include <QCoro/QCoroTask>

#include <deque>
#include <memory>

namespace velmora {

// Counting limiter for renders: up to `capacity` holders, later callers wait first in, first out.
class RenderSlots
{
public:
    explicit RenderSlots(int capacity) : m_capacity(capacity) {}

    // Completes once the caller holds a slot; pair every acquire with one release.
    QCoro::Task<void> acquire();
    // Hands the slot to the oldest waiter, or frees it.
    void release();

    [[nodiscard]] int running() const { return m_inUse; }
    [[nodiscard]] int waiting() const { return static_cast<int>(m_waiters.size()); }

private:
    int m_capacity;
    int m_inUse = 0;
    std::deque<std::shared_ptr<QPromise<void>>> m_waiters;
};

} // namespace velmora
