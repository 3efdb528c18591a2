#pragma once
#include "core/error/either.h"

#include <QCoro/QCoroTask>

#include <QStringList>

#include <optional>

namespace velmora {

// Folder picking, revealing and the not-found export, as either-values.
class FileRepository
{
public:
    virtual ~FileRepository() = default;
    virtual QCoro::Task<Either<std::optional<QString>>> selectFolder() = 0;
    virtual QCoro::Task<Either<bool>> openFolder(QString path) = 0;
    virtual QCoro::Task<Either<QString>> exportNotFoundList(QStringList notFoundNames, QString destinationFolder) = 0;
};

} // namespace velmora
