#pragma once
#include <QString>

namespace velmora {

// Web addresses of the Velmora service, on the configured base address.
class VelmoraWeb
{
public:
    // The configured https origin, without a trailing "/".
    [[nodiscard]] static QString base();
    // base + "/api/v1/" + path
    [[nodiscard]] static QString api(const QString &path);
    // base + "/dashboard/albums/" + the ID as an encoded path component
    [[nodiscard]] static QString albumManage(const QString &albumId);
    // base + "/dashboard?create_album=local&folder=" + the folder as an encoded query component
    [[nodiscard]] static QString createAlbumForFolder(const QString &folder);
};

} // namespace velmora
