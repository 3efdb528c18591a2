#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// The tunnel address under which a shared file or folder can be fetched: the public URL followed
// by the path's own segments, each percent-encoded. Text only; the caller says whether the path
// is a folder.
class PublicUrl
{
public:
    [[nodiscard]] static std::optional<QString> generate(const std::optional<QString> &tunnelUrl,
                                                         const QStringList &whitelist, const QString &root,
                                                         const QString &path, bool isFolder);
    // Percent-encoding of one URI component: everything but A-Z a-z 0-9 - _ . ! ~ * ' ( ).
    [[nodiscard]] static QString encodeComponent(const QString &part);
};

} // namespace velmora
