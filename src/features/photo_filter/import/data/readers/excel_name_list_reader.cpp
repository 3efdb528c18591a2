/*
 * Reads the first column of an Excel workbook as names. The whole file is loaded, its leading
 * bytes choose the reader (kOleMagic goes to the xls reader by path, kZipMagic to the xlsx reader
 * on the bytes), and each cell is trimmed, with empty ones dropped.
 */
#include "features/photo_filter/import/data/readers/excel_name_list_reader.h"

#include "core/error/exceptions.h"
#include "features/photo_filter/import/data/readers/import_texts.h"
#include "features/photo_filter/import/data/readers/name_list_parser.h"
#include "features/photo_filter/import/data/readers/xls_first_column_reader.h"
#include "features/photo_filter/import/data/readers/xlsx_first_column_reader.h"

#include <QFile>

namespace velmora {

namespace {

const QByteArray kZipMagic("PK\x03\x04", 4);
const QByteArray kOleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return bytes;
}

QStringList decodeFirstColumn(const QString &path, const QByteArray &bytes)
{
    if (bytes.startsWith(kOleMagic))
        return XlsFirstColumnReader::read(path); // FreeXL reads from the path itself
    // Any other start is refused, whatever the file's extension.
    if (!bytes.startsWith(kZipMagic))
        throw AppException(QStringLiteral("The file is not an Excel workbook (.xlsx or .xls)"));
    return XlsxFirstColumnReader::read(bytes);
}

} // namespace

QStringList ExcelNameListReader::readNames(const QString &path)
{
    // Read outside the try, so an open or read failure keeps its own message without the
    // errorReadingExcel prefix.
    const QByteArray bytes = readWholeFile(path);
    QStringList cells;
    try {
        cells = decodeFirstColumn(path, bytes);
    } catch (...) {
        // Decoding failures, including the unknown-format one, get the errorReadingExcel prefix.
        throw AppException(ImportTexts::errorReadingExcel() + u' ' + currentErrorText());
    }
    QStringList names;
    for (const QString &cell : std::as_const(cells)) {
        QString name = NameListParser::trimName(cell);
        if (!name.isEmpty())
            names.append(std::move(name));
    }
    return names;
}

} // namespace velmora
