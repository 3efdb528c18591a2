/*
 * Keeps a deque of request times for each path. tryAcquire trims that path's times to the last
 * window and refuses once the limit is reached. About every idle period, sweep drops paths whose
 * newest request is older than that period.
 */
#include "features/tunnel/data/server/rate_limiter.h"

namespace velmora {

RateLimiter::RateLimiter(int limit, Clock clock)
    : m_limit(limit)
    , m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{
}

bool RateLimiter::tryAcquire(const QString &path)
{
    const auto now = m_clock();
    if (now - m_lastSweep >= kIdleDrop) {
        sweep(now);
        m_lastSweep = now;
    }
    auto &times = m_times[path];
    const auto windowStart = now - kWindow;
    while (!times.empty() && times.front() < windowStart)
        times.pop_front();
    // A refused request is not recorded, so refusals do not extend the time the path stays
    // blocked.
    if (static_cast<int>(times.size()) >= m_limit)
        return false;
    times.push_back(now);
    return true;
}

void RateLimiter::sweep(std::chrono::steady_clock::time_point now)
{
    const auto idleSince = now - kIdleDrop;
    for (auto it = m_times.begin(); it != m_times.end();) {
        if (it->empty() || it->back() < idleSince)
            it = m_times.erase(it);
        else
            ++it;
    }
}

} // namespace velmora
