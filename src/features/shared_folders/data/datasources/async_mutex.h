#pragma once
#include <QObject>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <utility>

namespace velmora {

// A lock for coroutines on the event loop: co_await lock() yields a Guard once every earlier
// holder has released it. Waiters get the lock strictly in the order they asked, and each is
// resumed from the event loop, not from inside the previous holder's release.
class AsyncMutex : public QObject
{
    Q_OBJECT
public:
    class Guard
    {
    public:
        Guard() = default;
        explicit Guard(AsyncMutex *mutex) : m_mutex(mutex) {}
        Guard(Guard &&other) noexcept : m_mutex(std::exchange(other.m_mutex, nullptr)) {}
        Guard &operator=(Guard &&other) noexcept;
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard() { release(); }
        // Gives the lock up before the guard goes out of scope.
        void release();
        [[nodiscard]] bool ownsLock() const { return m_mutex != nullptr; }

    private:
        AsyncMutex *m_mutex = nullptr;
    };

    class LockAwaiter
    {
    public:
        explicit LockAwaiter(AsyncMutex *mutex) : m_mutex(mutex) {}
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        Guard await_resume() noexcept { return Guard(m_mutex); }

    private:
        AsyncMutex *m_mutex;
    };

    using QObject::QObject;
    [[nodiscard]] LockAwaiter lock() { return LockAwaiter(this); }
    [[nodiscard]] bool isLocked() const { return m_locked; }
    [[nodiscard]] qsizetype waiting() const { return qsizetype(m_waiters.size()); }

private:
    void unlock();

    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

} // namespace velmora
