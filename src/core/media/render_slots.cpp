#include "core/media/render_slots.h"

#include <QCoro/QCoroFuture>

namespace velmora {

QCoro::Task<void> RenderSlots::acquire()
{
    if (m_inUse < m_capacity) {
        ++m_inUse;
        co_return;
    }
    auto turn = std::make_shared<QPromise<void>>();
    turn->start();
    const QFuture<void> granted = turn->future();
    m_waiters.push_back(std::move(turn));
    co_await granted;
}

void RenderSlots::release()
{
    if (!m_waiters.empty()) {
        // The slot passes straight to the waiter, so m_inUse stays the same.
        auto next = std::move(m_waiters.front());
        m_waiters.pop_front();
        next->finish();
        return;
    }
    if (m_inUse > 0)
        --m_inUse;
}

} // namespace velmora
