#include "features/tunnel/data/datasources/cloudflared_datasource.h"

#include <QSignalSpy>
#include <QtTest>

using namespace velmora;

class TestSystemLog : public QObject
{
    Q_OBJECT
private:
    ManualSingleShotTimer *m_timer = nullptr;
    std::unique_ptr<CloudflaredDatasourceImpl> make()
    {
        return std::make_unique<CloudflaredDatasourceImpl>([this] {
            auto t = std::make_unique<ManualSingleShotTimer>();
            m_timer = t.get();
            return t;
        });
    }

private Q_SLOTS:
    void burstGivesOneTrailingCopy()
    {
        auto log = make();
        QSignalSpy spy(log.get(), &CloudflaredDatasource::logsChanged);
        for (int i = 0; i < 10; ++i)
            log->addLog(QStringLiteral("SYSTEM: line %1").arg(i));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(m_timer->starts(), 10); // every line restarts the countdown
        QCOMPARE(m_timer->interval(), std::chrono::milliseconds(300));
        m_timer->fire();
        QCOMPARE(spy.count(), 1);
        const auto copy = spy.at(0).at(0).toStringList();
        QCOMPARE(copy.size(), 10);
        QCOMPARE(copy.last(), QStringLiteral("SYSTEM: line 9"));
        m_timer->fire(); // nothing pending
        QCOMPARE(spy.count(), 1);
    }

    void copiesAreIndependentOfLaterLines()
    {
        auto log = make();
        QSignalSpy spy(log.get(), &CloudflaredDatasource::logsChanged);
        log->addLog(QStringLiteral("a"));
        m_timer->fire();
        log->addLog(QStringLiteral("b"));
        QCOMPARE(spy.at(0).at(0).toStringList(), QStringList{QStringLiteral("a")});
    }

    void clearSendsEmptyCopyAtOnceAndLeavesPendingTimer()
    {
        auto log = make();
        QSignalSpy spy(log.get(), &CloudflaredDatasource::logsChanged);
        log->addLog(QStringLiteral("a"));
        log->clearLogs();
        QCOMPARE(spy.count(), 1);
        QVERIFY(spy.at(0).at(0).toStringList().isEmpty());
        log->addLog(QStringLiteral("b"));
        m_timer->fire();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toStringList(), QStringList{QStringLiteral("b")});
    }

    void realTimerDebounces()
    {
        CloudflaredDatasourceImpl log;
        QSignalSpy spy(&log, &CloudflaredDatasource::logsChanged);
        log.addLog(QStringLiteral("x"));
        log.addLog(QStringLiteral("y"));
        QVERIFY(spy.wait(2000));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toStringList().size(), 2);
    }

    void statusIsBroadcastWithoutReplay()
    {
        auto log = make();
        QCOMPARE(log->status(), TunnelStatus::stopped());
        const TunnelStatus running{QStringLiteral("https://a-b.trycloudflare.com"), 4321, true};
        log->publish(running);
        QSignalSpy late(log.get(), &CloudflaredDatasource::statusChanged);
        QCOMPARE(late.count(), 0);
        QCOMPARE(log->status(), running);
        log->publish(TunnelStatus::stopped());
        QCOMPARE(late.count(), 1);
        QCOMPARE(late.at(0).at(0).value<TunnelStatus>(), TunnelStatus::stopped());
    }
};

QTEST_GUILESS_MAIN(TestSystemLog)
#include "test_system_log.moc"
