// The libmicrohttpd layer on its own: limits enforced on the daemon thread, the hand-off to the
// event loop and back, restarts and stops with connections open or replies still pending.
#include "features/tunnel/data/server/http_server.h"

#include "raw_http.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTimer>

using namespace velmora;
using namespace std::chrono_literals;

class TestHttpServer : public QObject
{
    Q_OBJECT

private:
    // Every request the handler receives, in arrival order. Tests use it to check what the server
    // handed over, and that refused requests never reached the handler.
    QList<HttpRequest> m_seen;
    // When positive, the handler waits this long on a timer before replying. That keeps the reply
    // pending on the event loop, so stop, destroy and concurrency can be tested while it is
    // outstanding.
    std::chrono::milliseconds m_delay{0};
    // When set, the handler throws after any delay, and the server is expected to answer 500 with
    // the exception text.
    bool m_throw = false;

    // The request is recorded before the delay or the throw, so its arrival is visible even when
    // no reply follows. The reply reports the body length, e.g. body "hello" gives {"size":5}.
    QCoro::Task<ApiReply> handle(HttpRequest request)
    {
        m_seen.append(request);
        if (m_delay.count() > 0) {
            // The timer lives in the coroutine frame. co_await suspends without blocking the event
            // loop, so other requests keep being served meanwhile, which the concurrent test
            // relies on.
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(m_delay);
            co_await timer;
        }
        if (m_throw)
            throw std::runtime_error("handler failed");
        OrderedJson j;
        j["size"] = request.body.size();
        co_return ApiReply::json(j);
    }

    // Each test builds its own server on this fixture's handler. The lambda captures this, so the
    // fixture must outlive the server, which holds because servers are locals of the test methods.
    std::unique_ptr<HttpServer> makeServer()
    {
        return std::make_unique<HttpServer>([this](HttpRequest r) { return handle(std::move(r)); });
    }

    // State is checked first because disconnected may already have been emitted before the spy
    // exists. After up to 5 s of waiting, the state is checked again in case the signal was
    // missed.
    static bool waitForDisconnect(QTcpSocket &socket)
    {
        if (socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        QSignalSpy spy(&socket, &QTcpSocket::disconnected);
        return spy.wait(5000) || socket.state() == QAbstractSocket::UnconnectedState;
    }

private Q_SLOTS:
    // Qt Test calls init before every test function, so a delay or throw set by one test never
    // leaks into the next.
    void init()
    {
        m_seen.clear();
        m_delay = 0ms;
        m_throw = false;
    }

    // The target reaches the handler undecoded: %2F and %2e%2e stay as sent, and path() just cuts
    // at '?'. Repeated headers keep their order and are found by a lowercase name.
    void handsOverRawTargetHeadersAndBody()
    {
        auto server = makeServer();
        const int port = server->start();
        QVERIFY(port > 0);
        const auto r = rawhttp::exchange(port, rawhttp::request("POST", "/a%2Fb/%2e%2e?w=1&x=%41",
                                                                {{"X-Signature", "one"}, {"X-Signature", "two"}},
                                                                "hello"));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray(R"({"size":5})"));
        QCOMPARE(r.header("Content-Type").value_or(""), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(m_seen.size(), 1);
        QCOMPARE(m_seen[0].method, QByteArray("POST"));
        QCOMPARE(m_seen[0].target, QByteArray("/a%2Fb/%2e%2e?w=1&x=%41"));
        QCOMPARE(m_seen[0].path(), QByteArray("/a%2Fb/%2e%2e"));
        QCOMPARE(m_seen[0].headerValues("x-signature"), QList<QByteArray>({"one", "two"}));
        QCOMPARE(m_seen[0].body, QByteArray("hello"));
    }

    // The limit is 1 MiB, 1048576 bytes. Exactly that much passes, while every larger case must
    // get 413 without the handler being called.
    void bodyLimit_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray mib(1024 * 1024, 'x');
        QTest::newRow("exactly 1 MiB") << rawhttp::request("POST", "/p", {}, mib) << 200;
        // 104857600 bytes is 100 MiB, but only one body byte is actually sent, so a 413 shows the
        // refusal came from the header alone.
        QTest::newRow("100 MiB announced, refused before the body")
            << QByteArray("POST /p HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 104857600\r\n\r\n") + "x"
            << 413;
        QTest::newRow("2 MiB body sent at once") << rawhttp::request("POST", "/p", {}, mib + mib) << 413;
        // No body follows the headers, so the server must answer 413 rather than 100 Continue and
        // wait.
        QTest::newRow("2 MiB announced with Expect: 100-continue")
            << QByteArray("POST /p HTTP/1.1\r\nHost: x\r\nConnection: close\r\nExpect: 100-continue\r\n"
                          "Content-Length: 2097152\r\n\r\n")
            << 413;
        // Three chunks of 0x80000 (524288) bytes: after two the body is exactly 1 MiB, and the
        // third takes it to 1.5 MiB. With no length announced, the limit must be checked as chunks
        // add up.
        QByteArray chunked("POST /p HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n");
        for (int i = 0; i < 3; ++i)
            chunked += "80000\r\n" + QByteArray(0x80000, 'y') + "\r\n";
        chunked += "0\r\n\r\n";
        QTest::newRow("chunked body growing past 1 MiB") << chunked << 413;
    }

    void bodyLimit()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        auto server = makeServer();
        const auto r = rawhttp::exchange(server->start(), request);
        QCOMPARE(r.status, status);
        // Only refusals are checked for the error JSON; the 200 case only proves the full 1 MiB
        // got through.
        if (status == 413) {
            QCOMPARE(r.body, QByteArray(R"({"success":false,"message":"Request body too large"})"));
            QVERIFY(m_seen.isEmpty());
        }
    }

    void handlerExceptionAnswers500()
    {
        m_throw = true;
        auto server = makeServer();
        const auto r = rawhttp::exchange(server->start(), rawhttp::request("GET", "/x"));
        QCOMPARE(r.status, 500);
        QCOMPARE(r.body, QByteArray(R"({"success":false,"message":"Exception: handler failed"})"));
    }

    // Calling start on a running server replaces its listener. The old port is refused while the
    // new one answers, and after stop the new port is refused too.
    void restartLeavesOneListeningSocket()
    {
        auto server = makeServer();
        const int first = server->start();
        const int second = server->start();
        QVERIFY(first > 0 && second > 0);
        QCOMPARE(server->port(), second);
        QCOMPARE(rawhttp::exchange(second, rawhttp::request("GET", "/")).status, 200);
        QTcpSocket old;
        old.connectToHost(QHostAddress::LocalHost, quint16(first));
        QVERIFY(!old.waitForConnected(2000));
        QCOMPARE(old.error(), QAbstractSocket::ConnectionRefusedError);
        server->stop();
        QVERIFY(!server->isRunning());
        QTcpSocket gone;
        gone.connectToHost(QHostAddress::LocalHost, quint16(second));
        QVERIFY(!gone.waitForConnected(2000));
    }

    // The request has no Connection: close, so the connection stays open after the reply. stop
    // must close it instead of leaving the idle client attached.
    void stopCutsIdleKeepAliveConnection()
    {
        auto server = makeServer();
        const int port = server->start();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        QVERIFY(socket.waitForConnected(2000));
        socket.write("GET /k HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray data;
        // The comma operator appends newly arrived bytes on every retry, then tries to parse the
        // accumulated data.
        QTRY_VERIFY_WITH_TIMEOUT((data += socket.readAll(), rawhttp::parse(data, false).has_value()), 5000);
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
        server->stop();
        QVERIFY(waitForDisconnect(socket));
    }

    // stop is called while the handler sleeps 300 ms. The connection must close, the late reply
    // must be discarded, and a restart must still serve normally.
    void stopWithReplyPendingDropsIt()
    {
        m_delay = 300ms;
        auto server = makeServer();
        const int port = server->start();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        QVERIFY(socket.waitForConnected(2000));
        socket.write("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n");
        // One seen request means the handler has started and is now suspended on its timer.
        QTRY_COMPARE_WITH_TIMEOUT(m_seen.size(), 1, 5000); // parked on the event loop now
        server->stop();
        QVERIFY(waitForDisconnect(socket));
        // The handler finishes after the stop; its reply must go nowhere.
        QTest::qWait(400);
        m_delay = 0ms;
        const int again = server->start();
        QCOMPARE(rawhttp::exchange(again, rawhttp::request("GET", "/after")).status, 200);
    }

    // The server is destroyed while the handler is suspended. The 300 ms wait outlasts the 200 ms
    // delay, so the handler finishes after its server is gone, and the test passes if nothing
    // crashes.
    void destroyWithReplyPending()
    {
        m_delay = 200ms;
        auto server = makeServer();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(server->start()));
        QVERIFY(socket.waitForConnected(2000));
        socket.write("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(m_seen.size(), 1, 5000);
        server.reset();
        QVERIFY(waitForDisconnect(socket));
        QTest::qWait(300);
    }

    // Twenty connections each send a request whose handler waits 20 ms, so many replies are
    // pending at once.
    void concurrentRequestsAllAnswered()
    {
        m_delay = 20ms;
        auto server = makeServer();
        const int port = server->start();
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        QList<QByteArray> data(20);
        for (int i = 0; i < 20; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QHostAddress::LocalHost, quint16(port));
            QVERIFY(s->waitForConnected(2000));
            s->write(rawhttp::request("GET", "/c" + QByteArray::number(i)));
            sockets.push_back(std::move(s));
        }
        // Waiting until the server has closed every socket ensures each reply was fully written
        // before it is read and parsed.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(sockets.begin(), sockets.end(),
                                             [](const auto &s) { return s->state() == QAbstractSocket::UnconnectedState; }),
                                 5000);
        for (int i = 0; i < 20; ++i) {
            const auto r = rawhttp::parse(sockets[i]->readAll(), true);
            QVERIFY(r && r->status == 200);
        }
    }
};

QTEST_GUILESS_MAIN(TestHttpServer)
#include "test_http_server.moc"
