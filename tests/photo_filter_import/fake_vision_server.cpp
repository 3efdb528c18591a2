/*
 * Loopback HTTP server for tests: it buffers each socket's bytes until one full request (headers
 * plus a Content-Length body) has arrived, records it, and answers with the next queued Reply, or
 * with 404 once the queue is empty. After answering, the server closes the connection.
 */
#include "fake_vision_server.h"

#include <QTcpSocket>

FakeVisionServer::FakeVisionServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeVisionServer::onConnection);
    // Port 0 lets the system pick a free port, which port() reads back.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("the stand-in Vision server cannot listen");
}

QByteArray FakeVisionServer::baseUrl() const
{
    return "http://127.0.0.1:" + QByteArray::number(port());
}

void FakeVisionServer::onConnection()
{
    // One newConnection signal may cover several sockets, so all pending ones are drained.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // On disconnect, the buffer entry is dropped and the socket is freed later, because it
            // is still delivering the signal.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

void FakeVisionServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QByteArray head = buffer.left(headerEnd);
    qsizetype contentLength = 0;
    const QList<QByteArray> lines = head.split('\n');
    for (const QByteArray &line : lines) {
        // "content-length:" is 15 characters long, so mid(15) is the value.
        if (line.toLower().startsWith("content-length:"))
            contentLength = line.mid(15).trimmed().toLongLong();
    }
    // Waits for more data until the body is complete; the + 4 skips the blank line after the
    // headers.
    if (buffer.size() < headerEnd + 4 + contentLength)
        return;

    Request request;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    request.headers = head.mid(lines.first().size() + 1).toLower();
    request.body = buffer.mid(headerEnd + 4, contentLength);
    m_requests.append(request);
    buffer.clear();

    const Reply reply = m_replies.isEmpty() ? Reply{404, "no canned reply"} : m_replies.takeFirst();
    // A raw reply is written as is, with no status line or headers added.
    if (!reply.raw.isEmpty()) {
        socket->write(reply.raw);
        socket->disconnectFromHost();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Canned\r\n";
    out += "Content-Type: application/json\r\nConnection: close\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
    socket->write(out);
    socket->disconnectFromHost();
}
