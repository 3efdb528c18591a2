#pragma once
#include <QByteArray>
#include <QString>

struct zip;

namespace velmora {

// Read-only access to the entries of a ZIP held in memory (an .xlsx workbook). Each entry read is
// capped so that a small crafted archive cannot expand into gigabytes.
class ZipArchiveReader
{
public:
    static constexpr qint64 kMaxEntrySize = 64LL * 1024 * 1024;

    // Throws AppException when the data is not a readable ZIP archive.
    explicit ZipArchiveReader(QByteArray data);
    ~ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader &) = delete;
    ZipArchiveReader &operator=(const ZipArchiveReader &) = delete;

    // Entry names are matched without regard to case.
    [[nodiscard]] bool contains(const QString &name) const;
    // The entry's content; throws AppException when it is missing, unreadable or over the cap.
    [[nodiscard]] QByteArray read(const QString &name) const;

private:
    QByteArray m_data;
    struct zip *m_archive = nullptr;
};

} // namespace velmora
