/*
 * Checks the Failure value type and the exception text helpers: the text form of each kind,
 * equality and hashing, the conversion from Either to a result, and how errorText words each
 * exception kind. Data rows carry the kind as an int, and textForm casts it back to Failure::Kind.
 */
#include "core/error/either.h"
#include "core/error/exceptions.h"

#include <QtTest>

using namespace velmora;

class TestFailure : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textForm_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stack");
        QTest::addColumn<QString>("expected");
        QTest::newRow("network no stack") << int(Failure::Kind::Network) << QString()
                                          << "Failure.network(message: No internet, stackTrace: null)";
        QTest::newRow("server with stack") << int(Failure::Kind::Server) << "#0 main"
                                           << "Failure.server(message: No internet, stackTrace: #0 main)";
        QTest::newRow("cache") << int(Failure::Kind::Cache) << QString() << "Failure.cache(message: No internet, stackTrace: null)";
        QTest::newRow("file") << int(Failure::Kind::File) << QString() << "Failure.file(message: No internet, stackTrace: null)";
        QTest::newRow("tunnel") << int(Failure::Kind::Tunnel) << QString() << "Failure.tunnel(message: No internet, stackTrace: null)";
    }
    void textForm()
    {
        QFETCH(int, kind);
        QFETCH(QString, stack);
        QFETCH(QString, expected);
        // A null QString from the row becomes std::nullopt, which the text form prints as null;
        // any non-null string, even an empty one, is passed on as the stack trace.
        const Failure f(Failure::Kind(kind), QStringLiteral("No internet"),
                        stack.isNull() ? std::nullopt : std::optional<QString>(stack));
        QCOMPARE(f.toString(), expected);
    }

    void equalityAndHash()
    {
        const auto a = Failure::server(QStringLiteral("boom"));
        const auto b = Failure::server(QStringLiteral("boom"));
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(!(a == Failure::file(QStringLiteral("boom"))));
        // Equality covers the stack trace as well as the kind and the message.
        QVERIFY(!(a == Failure::server(QStringLiteral("boom"), QStringLiteral("st"))));
        // Failure::auth hands out one shared object, so its address is the same on each call.
        QCOMPARE(&Failure::auth(), &Failure::auth());
        QCOMPARE(Failure::auth().toString(), QStringLiteral("Failure.auth(message: Not logged in, stackTrace: null)"));
    }

    void toResultKeepsSides()
    {
        const Either<int> ok(5);
        const Either<int> bad(Failure::cache(QStringLiteral("x")));
        // toResult keeps the side: a value stays a success with the same value, and a failure
        // keeps an equal Failure.
        QVERIFY(toResult(ok).isSuccess());
        QCOMPARE(toResult(ok).value(), 5);
        QVERIFY(!toResult(bad).isSuccess());
        QCOMPARE(toResult(bad).failure(), Failure::cache(QStringLiteral("x")));
    }

    void exceptionTextForms()
    {
        QCOMPARE(errorText(AppException(QStringLiteral("disk full"))), QStringLiteral("Exception: disk full"));
        // ServerException text carries no Exception prefix, unlike AppException and
        // std::runtime_error.
        QCOMPARE(errorText(ServerException(QStringLiteral("Failed: 500"))), QStringLiteral("Failed: 500"));
        QCOMPARE(errorText(std::runtime_error("x")), QStringLiteral("Exception: x"));
    }
};

QTEST_GUILESS_MAIN(TestFailure)
#include "test_failure.moc"
