/*
 * Parses a request body once and reads its members as text. A body that is not valid JSON, or not
 * a JSON object, makes the constructor throw AppException. A constructed RequestBody therefore
 * always wraps an object, which find() in text() and textList() relies on.
 */
#include "features/tunnel/data/local_api/request_body.h"

#include "core/error/exceptions.h"

namespace velmora {

RequestBody::RequestBody(const QString &body)
{
    try {
        m_json = OrderedJson::parse(body.toStdString());
    } catch (const OrderedJson::parse_error &e) {
        // nlohmann prefixes its messages with an internal tag such as "[json.exception.parse_error.101] ".
        QString detail = QString::fromUtf8(e.what());
        // Cuts everything up to the first "] ", so the client sees only the parser's own message.
        if (detail.startsWith(QLatin1Char('['))) {
            const qsizetype end = detail.indexOf(QLatin1String("] "));
            if (end >= 0)
                detail = detail.mid(end + 2);
        }
        throw AppException(QStringLiteral("Request body is not valid JSON: ") + detail);
    }
    if (!m_json.is_object())
        throw AppException(QStringLiteral("Request body is not a JSON object"));
}

QString RequestBody::textForm(const OrderedJson &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Values that are not strings are serialized: 12345 becomes "12345", true becomes "true", and
    // an object becomes its compact JSON.
    return QString::fromStdString(value.dump());
}

std::optional<QString> RequestBody::text(const char *member) const
{
    const auto it = m_json.find(member);
    // Missing and null give the same result, so {"path": null} is treated like no path at all.
    if (it == m_json.end() || it->is_null())
        return std::nullopt;
    return textForm(*it);
}

QStringList RequestBody::textList(const char *member) const
{
    QStringList out;
    const auto it = m_json.find(member);
    if (it == m_json.end() || !it->is_array())
        return out;
    // Elements are not filtered: a null element becomes the text "null".
    for (const OrderedJson &element : *it)
        out.append(textForm(element));
    return out;
}

} // namespace velmora
