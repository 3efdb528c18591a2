#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>

#include <optional>

namespace velmora {

// One request as received: method, raw target (still percent-encoded), every header in arrival
// order (repeated names kept) and the whole body.
struct HttpRequest
{
    QByteArray method;
    QByteArray target; // "/path?query" exactly as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Target up to the "?" (still percent-encoded).
    [[nodiscard]] QByteArray path() const
    {
        const qsizetype q = target.indexOf('?');
        return q < 0 ? target : target.left(q);
    }
    [[nodiscard]] QByteArray query() const
    {
        const qsizetype q = target.indexOf('?');
        return q < 0 ? QByteArray() : target.mid(q + 1);
    }
    // Every value of the header, in order; names compare case-insensitively.
    [[nodiscard]] QList<QByteArray> headerValues(QByteArrayView name) const
    {
        QList<QByteArray> values;
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                values.append(value);
        }
        return values;
    }
    [[nodiscard]] std::optional<QByteArray> header(QByteArrayView name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return std::nullopt;
    }
};

} // namespace velmora
