/*
 * acquire and release share a mutex-guarded count and a first-in, first-out queue of promises.
 * acquire takes a free slot at once or waits on a new promise's future. release either frees the
 * slot or finishes the oldest promise, passing the slot straight to that waiter.
 */
#include "features/photo_filter/data/datasources/copy_gate.h"

#include <QCoro/QCoroFuture>

namespace velmora {

QCoro::Task<> CopyGate::acquire()
{
    QFuture<void> turn;
    {
        QMutexLocker lock(&m_mutex);
        // A free slot is taken directly only when no one is queued, which keeps arrival order.
        if (m_activeCopies < m_slots && m_waiters.empty()) {
            ++m_activeCopies;
            co_return;
        }
        auto waiter = std::make_shared<QPromise<void>>();
        // The promise is started and queued under the lock, but the wait happens after unlocking
        // so release can run meanwhile.
        waiter->start();
        turn = waiter->future();
        m_waiters.push_back(std::move(waiter));
    }
    // Resumes when release calls finish on this waiter's promise.
    co_await turn;
}

void CopyGate::release()
{
    std::shared_ptr<QPromise<void>> next;
    {
        QMutexLocker lock(&m_mutex);
        if (m_waiters.empty()) {
            --m_activeCopies;
            return;
        }
        // The slot is handed over: the active count stays the same.
        next = std::move(m_waiters.front());
        m_waiters.pop_front();
    }
    // finish is called after the lock is released, so code resumed by it does not run with m_mutex
    // held.
    next->finish();
}

int CopyGate::activeCopies() const
{
    QMutexLocker lock(&m_mutex);
    return m_activeCopies;
}

int CopyGate::waiting() const
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_waiters.size());
}

} // namespace velmora
