#pragma once
#include <QDateTime>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace velmora {

// One status read, following links. Times stay in UTC milliseconds: local-time conversions
// re-read the zone file on every call, which is the main cost of a revalidation when serving.
struct FileStatus
{
    bool regular = false;
    qint64 size = 0;
    qint64 mtimeMs = 0; // floored: a time before 1970 rounds down, not towards zero

    explicit FileStatus(const QString &path)
    {
        struct stat st{};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return;
        regular = true;
        size = st.st_size;
#ifdef Q_OS_MACOS
        const timespec t = st.st_mtimespec;
#else
        const timespec t = st.st_mtim;
#endif
        mtimeMs = qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    }
    [[nodiscard]] QDateTime modified() const { return QDateTime::fromMSecsSinceEpoch(mtimeMs, Qt::UTC); }
};

} // namespace velmora
