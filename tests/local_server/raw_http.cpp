/*
 * Builds raw HTTP/1.1 request bytes, sends them on a fresh loopback TCP connection and parses the
 * single response read back. exchange runs a local event loop until the server disconnects, a
 * socket error other than a remote close occurs, or the timeout fires. It then hands everything
 * received to parse with complete set.
 */
#include "raw_http.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace rawhttp {

// Linear search that returns the first header whose name matches case-insensitively, so a repeated
// header yields only its first value.
std::optional<QByteArray> Response::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QByteArray request(const QByteArray &method, const QByteArray &target, const Headers &headers, const QByteArray &body)
{
    QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    // A GET without a body gets no Content-Length, while POST, DELETE and PUT always state one,
    // even 0, so the server does not wait for a body.
    if (!body.isEmpty() || method == "POST" || method == "DELETE" || method == "PUT")
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "\r\n" + body;
    return out;
}

std::optional<Response> parse(const QByteArray &data, bool complete)
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    Response r;
    const QList<QByteArray> lines = data.left(end).split('\n');
    // The status is the second space-separated token of the first line; fewer than two tokens
    // cannot be parsed.
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    if (statusLine.size() < 2)
        return std::nullopt;
    r.status = statusLine.at(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            r.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    r.body = data.mid(end + 4);
    const std::optional<QByteArray> length = r.header("Content-Length");
    const bool noBody = r.status == 304 || r.status == 204;
    // While the connection is still open, the response counts only once the full Content-Length
    // body is in. For example, a Content-Length of 10 with 6 body bytes returns nullopt. A
    // response with no Content-Length is accepted only once complete, except 204 and 304, which
    // carry no body.
    if (!complete && !noBody && (!length || r.body.size() < length->toLongLong()))
        return std::nullopt;
    // Bytes past Content-Length are dropped.
    if (length && r.body.size() > length->toLongLong())
        r.body.truncate(length->toLongLong());
    r.received = true;
    return r;
}

Response exchange(quint16 port, const QByteArray &bytes, int timeoutMs)
{
    QTcpSocket socket;
    QByteArray data;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] { data += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
        // A remote close is expected under Connection: close; the disconnected signal ends the
        // loop in that case.
        if (e != QAbstractSocket::RemoteHostClosedError)
            loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] { socket.write(bytes); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    timeout.start(timeoutMs);
    // If the connection attempt failed at once, the loop is skipped and the empty data yields a
    // default Response with received false.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        loop.exec();
    data += socket.readAll();
    return parse(data, true).value_or(Response{});
}

} // namespace rawhttp
