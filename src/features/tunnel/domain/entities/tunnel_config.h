#pragma once
#include <QMetaType>
#include <QStringList>

namespace velmora {

// What the local server may serve: the shared (watch) folders and the whitelisted folders under
// which files are handed out.
struct TunnelConfig
{
    QStringList whitelist;
    QStringList watchFolders;

    friend bool operator==(const TunnelConfig &, const TunnelConfig &) = default;
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::TunnelConfig)
