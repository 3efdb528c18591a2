/*
 * Reads a name list file into a QStringList, choosing the parser from the file kind. kindForPath
 * maps the extension to a Kind. readNamesBlocking reads UTF-8 text for .txt and .csv or passes the
 * path to ExcelNameListReader, and it rewraps any failure with a prefix for that kind.
 * readNamesFromFileBlocking chains the two, and the coroutine forms run the blocking forms through
 * runOnWorker and await the result.
 */
#include "features/photo_filter/import/data/readers/name_list_reader.h"

#include "core/error/exceptions.h"
#include "features/photo_filter/import/data/readers/csv_name_list_parser.h"
#include "features/photo_filter/import/data/readers/excel_name_list_reader.h"
#include "features/photo_filter/import/data/readers/import_texts.h"
#include "features/photo_filter/import/data/readers/name_list_parser.h"
#include "core/async/run_on_worker.h"

#include <QFile>
#include <QFileInfo>

namespace velmora {

namespace {

QString readUtf8File(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll reports trouble through the device error rather than by throwing, so the error is
    // checked after the read.
    if (file.error() != QFileDevice::NoError)
        throw AppException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    // Decoding is strict, so a file that is not valid UTF-8 throws here instead of yielding
    // garbled names.
    return NameListParser::decodeUtf8(bytes);
}

QString importErrorPrefix(NameListReader::Kind kind)
{
    // Excel breaks out to the final return, and so does any value outside the enum, so both get
    // the Excel prefix.
    switch (kind) {
    case NameListReader::Kind::Txt:
        return ImportTexts::errorImportingFromTxt();
    case NameListReader::Kind::Csv:
        return ImportTexts::errorImportingFromCsv();
    case NameListReader::Kind::Excel:
        break;
    }
    return ImportTexts::errorImportingFromExcel();
}

} // namespace

std::optional<NameListReader::Kind> NameListReader::kindForPath(const QString &path)
{
    // The suffix is the text after the last dot, lowercased: "Names.TXT" gives "txt", while
    // "list.tar.gz" gives "gz" and so returns nullopt.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"txt")
        return Kind::Txt;
    if (suffix == u"csv")
        return Kind::Csv;
    if (suffix == u"xlsx" || suffix == u"xls")
        return Kind::Excel;
    return std::nullopt;
}

QStringList NameListReader::readNamesBlocking(const QString &path, Kind kind)
{
    try {
        switch (kind) {
        case Kind::Txt:
            return NameListParser::parseTextList(readUtf8File(path));
        case Kind::Csv:
            return CsvNameListParser::parseNames(readUtf8File(path));
        case Kind::Excel:
            return ExcelNameListReader::readNames(path);
        }
        // Reached only for a Kind value outside the enum.
        return {};
    } catch (...) {
        // Every exception, including the AppException already raised by an inner reader, is
        // rethrown as prefix plus a space plus currentErrorText(), which builds the nested
        // messages.
        throw AppException(importErrorPrefix(kind) + u' ' + currentErrorText());
    }
}

QStringList NameListReader::readNamesFromFileBlocking(const QString &path)
{
    const auto kind = kindForPath(path);
    // The unsupported-extension error is thrown outside readNamesBlocking's try, so it carries no
    // kind prefix.
    if (!kind)
        throw AppException(QStringLiteral("Unsupported name list file %1: use a .txt, .csv, .xlsx or .xls file")
                               .arg(QFileInfo(path).fileName()));
    return readNamesBlocking(path, *kind);
}

QCoro::Task<QStringList> NameListReader::readNames(QString path, Kind kind)
{
    // Named steps: GCC 12 mishandles temporaries inside co_await expressions.
    QCoro::Task<QStringList> task = runOnWorker([path, kind] { return readNamesBlocking(path, kind); });
    QStringList names = co_await std::move(task);
    co_return names;
}

QCoro::Task<QStringList> NameListReader::readNamesFromFile(QString path)
{
    QCoro::Task<QStringList> task = runOnWorker([path] { return readNamesFromFileBlocking(path); });
    QStringList names = co_await std::move(task);
    co_return names;
}

} // namespace velmora
