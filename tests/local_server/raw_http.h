#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>

#include <optional>

// A bare HTTP/1.1 client for the server tests: sends bytes exactly as given (repeated headers,
// undecodable bodies, raw paths) and reads one response while the event loop keeps running.
namespace rawhttp {

struct Response
{
    bool received = false;
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    [[nodiscard]] std::optional<QByteArray> header(QByteArrayView name) const;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// A request with "Connection: close", and a Content-Length whenever there is a body.
QByteArray request(const QByteArray &method, const QByteArray &target, const Headers &headers = {},
                   const QByteArray &body = {});
// Sends the bytes on a fresh connection and reads until the server closes it.
Response exchange(quint16 port, const QByteArray &bytes, int timeoutMs = 10000);
// Parses one response (headers and a Content-Length body) from the start of data.
std::optional<Response> parse(const QByteArray &data, bool complete);

} // namespace rawhttp
