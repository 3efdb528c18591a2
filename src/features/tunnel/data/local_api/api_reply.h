#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

namespace velmora {

// JSON built in insertion order: the service reads some replies by member order.
using OrderedJson = nlohmann::ordered_json;

inline std::string toStd(const QString &s) { return s.toStdString(); }

// A reply decided on the event loop and sent by the HTTP layer: JSON, or a file streamed from disk.
struct ApiReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("application/json; charset=utf-8");
    QList<QPair<QByteArray, QByteArray>> headers;
    // When set, the body is this file, sent from disk without reading it into memory.
    QString filePath;
    qint64 fileSize = -1;
    // 304 and HEAD-like replies carry headers only.
    bool emptyBody = false;

    static ApiReply json(const OrderedJson &value, int status = 200)
    {
        ApiReply r;
        r.status = status;
        r.body = QByteArray::fromStdString(value.dump());
        return r;
    }
    // {"success": false, "message": message}
    static ApiReply failure(const QString &message, int status)
    {
        OrderedJson j;
        j["success"] = false;
        j["message"] = toStd(message);
        return json(j, status);
    }
};

} // namespace velmora
