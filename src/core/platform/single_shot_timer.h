#pragma once
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

// A restartable one-shot timer behind an interface, so that debounces and back-offs can be driven
// by hand in tests instead of waiting for real time.
class SingleShotTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts or restarts the countdown.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isActive() const = 0;
Q_SIGNALS:
    void fired();
};

using TimerFactory = std::function<std::unique_ptr<SingleShotTimer>()>;

class QtSingleShotTimer : public SingleShotTimer
{
    Q_OBJECT
public:
    QtSingleShotTimer()
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &SingleShotTimer::fired);
    }
    void start(std::chrono::milliseconds interval) override { m_timer.start(interval); }
    void stop() override { m_timer.stop(); }
    [[nodiscard]] bool isActive() const override { return m_timer.isActive(); }

    static TimerFactory factory()
    {
        return [] { return std::make_unique<QtSingleShotTimer>(); };
    }

private:
    QTimer m_timer;
};

// Test double: records what was asked and fires only when told to.
class ManualSingleShotTimer : public SingleShotTimer
{
    Q_OBJECT
public:
    void start(std::chrono::milliseconds interval) override
    {
        m_interval = interval;
        m_active = true;
        ++m_starts;
    }
    void stop() override { m_active = false; }
    [[nodiscard]] bool isActive() const override { return m_active; }
    // Fires if running, as a real timer would when its time comes.
    void fire()
    {
        if (!m_active)
            return;
        m_active = false;
        Q_EMIT fired();
    }
    [[nodiscard]] std::chrono::milliseconds interval() const { return m_interval; }
    [[nodiscard]] int starts() const { return m_starts; }

private:
    std::chrono::milliseconds m_interval{0};
    bool m_active = false;
    int m_starts = 0;
};

} // namespace velmora
