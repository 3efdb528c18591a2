#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QHash>
#include <QTcpServer>

class QTcpSocket;

// A stand-in for the Vision endpoint on loopback: records each request and answers with the next
// canned reply.
class FakeVisionServer : public QObject
{
    Q_OBJECT

public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        // Sent as is instead of an HTTP reply, then the connection is closed.
        QByteArray raw;
    };
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query
        QByteArray headers; // raw header block, lower-cased
        QByteArray body;
    };

    FakeVisionServer();
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] QByteArray baseUrl() const;

    void enqueue(Reply reply) { m_replies.append(std::move(reply)); }
    [[nodiscard]] const QList<Request> &requests() const { return m_requests; }

private:
    void onConnection();
    void onReadyRead(QTcpSocket *socket);

    QTcpServer m_server;
    QList<Reply> m_replies;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
