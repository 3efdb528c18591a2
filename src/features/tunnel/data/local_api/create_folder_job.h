#pragma once
#include "features/tunnel/data/local_api/api_reply.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// Copies selected shared files into one destination folder inside the shared folders, collecting
// a result per source; a failing source never stops the others. Blocking file-system work on plain
// values: run it on a worker thread.
class CreateFolderJob
{
public:
    struct Input
    {
        QString destination;  // as the request gave it
        QStringList sources;
        QStringList watchFolders;
        QStringList whitelist;
        std::optional<QString> tunnelUrl;
    };

    struct Result
    {
        OrderedJson copied = OrderedJson::array();
        QStringList errors;
    };

    // Why a destination is refused, or nothing when it lies inside a watch folder.
    [[nodiscard]] static std::optional<QString> refusal(const QString &destination, const QStringList &watchFolders);

    // Throws AppException when the destination folder cannot be created. Call only with a
    // destination that refusal() accepts.
    [[nodiscard]] static Result run(const Input &input);
};

} // namespace velmora
