/*
 * Builds the public tunnel URL of a shared path. There is no URL without a tunnel address, or when
 * ServingRules refuses the path. Otherwise the result is the address with its trailing slashes
 * trimmed, then each path segment percent-encoded and joined with '/'.
 */
#include "features/tunnel/data/local_api/public_url.h"

#include "features/tunnel/data/local_api/serving_rules.h"

#include <QUrl>

namespace velmora {

QString PublicUrl::encodeComponent(const QString &part)
{
    // Beyond the unreserved characters QUrl keeps, the extra set also leaves ! ' ( ) * unencoded.
    return QString::fromLatin1(QUrl::toPercentEncoding(part, QByteArrayLiteral("!'()*")));
}

std::optional<QString> PublicUrl::generate(const std::optional<QString> &tunnelUrl, const QStringList &whitelist,
                                           const QString &root, const QString &path, bool isFolder)
{
    if (!tunnelUrl || tunnelUrl->isEmpty())
        return std::nullopt;
    if (!ServingRules::isServable(path, root, whitelist))
        return std::nullopt;
    QString base = *tunnelUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = slashed.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString &part : parts)
        part = encodeComponent(part);
    QString url = base + QLatin1Char('/') + parts.join(QLatin1Char('/'));
    if (isFolder)
        url += QLatin1Char('/');
    return url;
}

} // namespace velmora
