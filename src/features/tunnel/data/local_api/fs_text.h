#pragma once
#include <QFile>
#include <QString>

#include <filesystem>

namespace velmora {

// Qt text <-> std::filesystem paths. Names the platform cannot decode come back with replacement
// characters instead of throwing, so one odd file name never fails a whole listing.
inline std::filesystem::path toFsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

inline QString fromFsName(const std::filesystem::path &path)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.filename().native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.filename().native()));
#endif
}

} // namespace velmora
