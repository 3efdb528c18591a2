#include "core/error/exceptions.h"
#include "core/platform/keychain_secure_store.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;

namespace {
// QCoro::waitFor does not hand an exception back (the nested loop never quits), so the failure is
// caught inside a coroutine and returned as text.
template<typename T>
QCoro::Task<QString> errorOf(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (const AppException &e) {
        co_return e.text();
    }
    co_return QStringLiteral("no error");
}
} // namespace

// Without a D-Bus session bus every call must fail at once with an AppException: no hang until a
// D-Bus timeout, no plain-file fallback.
class TestKeychainSecureStore : public QObject
{
    Q_OBJECT
    QTemporaryDir m_runtime;

private Q_SLOTS:
    void initTestCase()
    {
#if !defined(Q_OS_LINUX)
        QSKIP("The session-bus check is Linux only");
#endif
        // Hide any session bus before Qt first looks for one.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }

    void failsFastWithoutSessionBus_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("read") << "read";
        QTest::newRow("write") << "write";
        QTest::newRow("remove") << "remove";
    }
    void failsFastWithoutSessionBus()
    {
        QFETCH(QString, operation);
        KeychainSecureStore store;
        QCOMPARE(store.service(), "velmora-agent");
        QString error;
        if (operation == "read")
            error = QCoro::waitFor(errorOf(store.read("auth_token")));
        else if (operation == "write")
            error = QCoro::waitFor(errorOf(store.write("auth_token", "secret")));
        else
            error = QCoro::waitFor(errorOf(store.remove("auth_token")));
        QCOMPARE(error, "Exception: Secure credential store unavailable: no D-Bus session bus");
        QVERIFY(QDir(m_runtime.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKeychainSecureStore)
#include "test_keychain_secure_store.moc"
