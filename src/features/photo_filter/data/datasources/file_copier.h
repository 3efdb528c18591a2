#pragma once
#include <QString>

#include <functional>

namespace velmora {

// Blocking byte copy for worker threads. The destination is created or truncated and receives
// exactly the source's bytes as measured at the start; progress is reported after every chunk.
// Throws AppException when the destination is the source file itself (copying would empty it),
// when the source ends early, and on any I/O error.
class FileCopier
{
public:
    static constexpr qint64 kChunkSize = 1024 * 1024;
    using Progress = std::function<void(qint64 copied, qint64 total)>;

    static void copy(const QString &sourcePath, const QString &destinationPath, const Progress &onProgress,
                     qint64 chunkSize = kChunkSize);
};

} // namespace velmora
