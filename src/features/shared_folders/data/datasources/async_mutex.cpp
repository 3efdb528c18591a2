/*
 * Implements the lock handoff: a free lock is taken without suspending, a busy one queues the
 * coroutine, and unlocking either frees the lock or passes it on.
 */
#include "features/shared_folders/data/datasources/async_mutex.h"

#include <QMetaObject>

namespace velmora {

AsyncMutex::Guard &AsyncMutex::Guard::operator=(Guard &&other) noexcept
{
    if (this != &other) {
        release();
        m_mutex = std::exchange(other.m_mutex, nullptr);
    }
    return *this;
}

void AsyncMutex::Guard::release()
{
    // Nulling the pointer first makes release idempotent, so an explicit release followed by the
    // destructor unlocks only once.
    if (auto *mutex = std::exchange(m_mutex, nullptr))
        mutex->unlock();
}

bool AsyncMutex::LockAwaiter::await_ready() noexcept
{
    if (m_mutex->m_locked)
        return false;
    m_mutex->m_locked = true;
    return true;
}

// The lock stays held here; this waiter is resumed only by unlock.
void AsyncMutex::LockAwaiter::await_suspend(std::coroutine_handle<> waiter)
{
    m_mutex->m_waiters.push_back(waiter);
}

void AsyncMutex::unlock()
{
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    // The lock passes straight to the next waiter, so no later caller can slip in between.
    const std::coroutine_handle<> next = m_waiters.front();
    m_waiters.pop_front();
    QMetaObject::invokeMethod(this, [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace velmora
