#pragma once
#include <QHash>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>

namespace velmora {

// Sliding one-second window per request path: at most `limit` requests in any second. Paths not
// requested for a few seconds are forgotten, so the table stays small however many distinct paths
// (every image has its own) come by.
class RateLimiter
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int kDefaultLimit = 50;
    static constexpr std::chrono::milliseconds kWindow{1000};
    static constexpr std::chrono::milliseconds kIdleDrop{5000};

    explicit RateLimiter(int limit = kDefaultLimit, Clock clock = {});

    // True when the request may go through (and is then counted); false when over the limit.
    bool tryAcquire(const QString &path);
    [[nodiscard]] int limit() const { return m_limit; }
    [[nodiscard]] int trackedPaths() const { return static_cast<int>(m_times.size()); }

private:
    void sweep(std::chrono::steady_clock::time_point now);

    int m_limit;
    Clock m_clock;
    QHash<QString, std::deque<std::chrono::steady_clock::time_point>> m_times;
    std::chrono::steady_clock::time_point m_lastSweep{};
};

} // namespace velmora
