#pragma once
#include "core/error/either.h"
#include "core/media/thumbnail_progress.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace velmora {

// Variant preparation for shared folders and its per-folder progress.
class ThumbnailRepository : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ThumbnailRepository() override = default;

    // Completes when the folder is scanned and its missing variants are queued.
    virtual QCoro::Task<Either<Unit>> prepare(QString folder) = 0;
    virtual void forget(const QString &folder) = 0;

Q_SIGNALS:
    // The progress stream: each change of a folder's counts, with its current value
    // (0 of 0 when the folder has no counts any more).
    void watchProgress(const QString &folder, velmora::ThumbnailProgress progress);
};

} // namespace velmora
