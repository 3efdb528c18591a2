#pragma once
#include "features/tunnel/data/local_api/api_reply.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace velmora {

// One folder's direct entries as the listing endpoint answers them. Blocking file-system work on
// plain values: run it on a worker thread.
class FolderListing
{
public:
    struct Result
    {
        bool folderExists = false;
        OrderedJson entries = OrderedJson::array();
        // Full paths of the listed images, for cache warm-up.
        QStringList images;
    };

    // folder is the request path rebuilt under root; URLs come from the tunnel address when the
    // entry is servable.
    [[nodiscard]] static Result list(const QString &folder, const QString &root, const QStringList &whitelist,
                                     const std::optional<QString> &tunnelUrl);

    // Local date and time, milliseconds, plus microseconds when not zero, no zone designator.
    [[nodiscard]] static QString isoLocal(std::int64_t microsSinceEpoch);
    // "jpg" for "A.JPG", "" without a dot.
    [[nodiscard]] static QString extensionOf(const QString &name);
    // folder + "/" + name, without doubling a trailing separator.
    [[nodiscard]] static QString join(const QString &folder, const QString &name);
};

} // namespace velmora
