#include "core/config/velmora_web.h"

#include "core/settings/build_settings.h"

#include <QUrl>

namespace velmora {

namespace {
// Everything but the unreserved characters is escaped, which is safe in a path segment and in a
// query value alike ("/", "&", "=", "?", "#" and spaces included).
QString encodeComponent(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }
} // namespace

QString VelmoraWeb::base()
{
    QString url = BuildSettings::webBaseUrl().trimmed();
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString VelmoraWeb::api(const QString &path) { return base() + QStringLiteral("/api/v1/") + path; }

QString VelmoraWeb::albumManage(const QString &albumId)
{
    return base() + QStringLiteral("/dashboard/albums/") + encodeComponent(albumId);
}

QString VelmoraWeb::createAlbumForFolder(const QString &folder)
{
    return base() + QStringLiteral("/dashboard?create_album=local&folder=") + encodeComponent(folder);
}

} // namespace velmora
