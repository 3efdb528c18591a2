#include "app/service_container.h"

#include "core/async/wait_for.h"
#include <QtTest>

using namespace velmora;

namespace {
struct Store { int id = 0; };
struct Datasource { std::shared_ptr<Store> store; };
struct Repository { std::shared_ptr<Datasource> ds; };
struct UseCaseA { std::shared_ptr<Repository> repo; };
} // namespace

class TestServiceContainer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kindsShareAsDeclared()
    {
        ServiceContainer c;
        QStringList order;
        waitForTask(c.registerPreResolved<Store>([&order]() -> QCoro::Task<std::shared_ptr<Store>> {
            order << QStringLiteral("store");
            co_return std::make_shared<Store>(Store{7});
        }));
        QCOMPARE(order, QStringList{QStringLiteral("store")}); // resolved while filling
        c.registerLazySingleton<Datasource>([&order](ServiceContainer &c) {
            order << QStringLiteral("ds");
            return std::make_shared<Datasource>(Datasource{c.get<Store>()});
        });
        c.registerLazySingleton<Repository>([&order](ServiceContainer &c) {
            auto ds = c.get<Datasource>(); // dependencies first
            order << QStringLiteral("repo");
            return std::make_shared<Repository>(Repository{ds});
        });
        c.registerFactory<UseCaseA>([](ServiceContainer &c) { return std::make_shared<UseCaseA>(UseCaseA{c.get<Repository>()}); });

        QVERIFY(!c.isBuilt<Datasource>());
        auto u1 = c.get<UseCaseA>();
        auto u2 = c.get<UseCaseA>();
        QVERIFY(u1 != u2);                   // factory: new each time
        QCOMPARE(u1->repo, u2->repo);        // lazy singleton: shared
        QCOMPARE(u1->repo->ds->store, c.get<Store>());
        QCOMPARE(c.get<Store>()->id, 7);
        QCOMPARE(order, (QStringList{QStringLiteral("store"), QStringLiteral("ds"), QStringLiteral("repo")}));
    }

    void unknownEntryThrows()
    {
        ServiceContainer c;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, (void)c.get<Store>());
    }

    void failingPreResolvedEndsFilling()
    {
        ServiceContainer c;
        bool threw = false;
        try {
            waitForTask(c.registerPreResolved<Store>([]() -> QCoro::Task<std::shared_ptr<Store>> { co_return std::shared_ptr<Store>(); }));
        } catch (const std::runtime_error &) {
            threw = true;
        }
        QVERIFY(threw);
        QVERIFY(!c.isRegistered<Store>());
    }
};

QTEST_GUILESS_MAIN(TestServiceContainer)
#include "test_service_container.moc"
