#pragma once
#include <QCoro/QCoroTask>

#include <QMutex>
#include <QPromise>

#include <deque>
#include <memory>

namespace velmora {

// Limits how many copies run at once. Requests beyond the limit wait in arrival order; a released
// slot passes straight to the oldest waiter, so a newcomer can never overtake it.
class CopyGate
{
public:
    explicit CopyGate(int slots = 3) : m_slots(slots) {}

    // Completes once a slot is held; pair every acquire with one release.
    QCoro::Task<> acquire();
    void release();

    [[nodiscard]] int activeCopies() const;
    [[nodiscard]] int waiting() const;

private:
    const int m_slots;
    mutable QMutex m_mutex;
    int m_activeCopies = 0;
    std::deque<std::shared_ptr<QPromise<void>>> m_waiters;
};

} // namespace velmora
