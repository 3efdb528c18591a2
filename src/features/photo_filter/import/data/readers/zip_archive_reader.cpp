/*
 * Wraps libzip to read the entries of a ZIP archive held in a QByteArray. The constructor builds a
 * buffer source over m_data and opens it read-only, so m_data must stay alive as long as
 * m_archive, and the destructor discards the archive. read finds an entry by case-insensitive name
 * and rejects it early when its declared size is over kMaxEntrySize. It then inflates the entry in
 * 64 KiB chunks, holding the bytes actually produced to the same cap.
 */
#include "features/photo_filter/import/data/readers/zip_archive_reader.h"

#include "core/error/exceptions.h"

#include <zip.h>

#include <memory>

namespace velmora {

namespace {

QString zipErrorText(zip_error_t *error)
{
    // The message is copied into a QString because the text belongs to the zip_error_t, which
    // zip_error_fini releases.
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

ZipArchiveReader::ZipArchiveReader(QByteArray data) : m_data(std::move(data))
{
    zip_error_t error;
    zip_error_init(&error);
    // The last flag is 0, so libzip does not free the buffer; m_data owns it and is declared
    // before m_archive.
    zip_source_t *source = zip_source_buffer_create(m_data.constData(), zip_uint64_t(m_data.size()), 0, &error);
    if (!source) {
        // The text is taken before zip_error_fini and before throwing.
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        throw AppException(QStringLiteral("Cannot read the workbook as a ZIP archive: ") + text);
    }
    m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!m_archive) {
        // The source is released here because no archive took it over.
        zip_source_free(source);
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        throw AppException(QStringLiteral("Cannot read the workbook as a ZIP archive: ") + text);
    }
    zip_error_fini(&error);
}

ZipArchiveReader::~ZipArchiveReader()
{
    if (m_archive)
        zip_discard(m_archive);
}

bool ZipArchiveReader::contains(const QString &name) const
{
    // zip_name_locate returns a negative index when no entry matches.
    return zip_name_locate(m_archive, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

QByteArray ZipArchiveReader::read(const QString &name) const
{
    const QByteArray utf8Name = name.toUtf8();
    const zip_int64_t index = zip_name_locate(m_archive, utf8Name.constData(), ZIP_FL_NOCASE);
    if (index < 0)
        throw AppException(QStringLiteral("The workbook has no part ") + name);

    zip_stat_t stat;
    zip_stat_init(&stat);
    // The early check applies only when the stat succeeds and reports a size; otherwise only the
    // read loop enforces the cap.
    if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
        && stat.size > zip_uint64_t(kMaxEntrySize))
        throw AppException(QStringLiteral("The workbook part %1 is too large").arg(name));

    // The unique_ptr closes the entry on every exit, including the throws below.
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(m_archive, zip_uint64_t(index), 0),
                                                                 &zip_fclose);
    if (!file)
        throw AppException(QStringLiteral("Cannot open the workbook part %1: %2")
                               .arg(name, QString::fromUtf8(zip_strerror(m_archive))));

    // The declared size may lie, so the cap is enforced on what is actually inflated.
    QByteArray content;
    // A 64 KiB stack buffer; each zip_fread fills at most this much.
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0)
            throw AppException(QStringLiteral("Cannot read the workbook part %1: %2")
                                   .arg(name, QString::fromUtf8(zip_file_strerror(file.get()))));
        if (n == 0)
            break;
        // With 67,100,000 bytes already read, a further 65,536-byte chunk makes 67,165,536, which
        // is over 67,108,864, so it throws before appending.
        if (content.size() + n > kMaxEntrySize)
            throw AppException(QStringLiteral("The workbook part %1 is too large").arg(name));
        content.append(buffer, qsizetype(n));
    }
    return content;
}

} // namespace velmora
