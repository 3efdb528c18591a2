/*
 * Turns a file pick into a list of names. Each import asks ImportFilePicker for files, keeps only
 * entries with a local path, and returns an empty result when none remain. Txt, csv and Excel
 * files go through NameListReader with the matching kind, while images go through recognizeImages,
 * which sends them one by one to VisionTextRecognizer and parses each text with NameListParser.
 * Only picker errors are rewrapped with the import's own message; reading errors pass through as
 * thrown, and recognition errors are recorded per image.
 */
#include "features/photo_filter/import/data/datasources/import_local_datasource_impl.h"

#include "core/error/exceptions.h"
#include "features/photo_filter/import/data/ocr/vision_text_recognizer.h"
#include "features/photo_filter/import/data/readers/import_texts.h"
#include "features/photo_filter/import/data/readers/name_list_parser.h"
#include "features/photo_filter/import/data/readers/name_list_reader.h"

#include <QFileInfo>

namespace velmora {

namespace {

// Keeps picking order and drops entries that are not local files or whose local path is empty,
// such as an http URL.
QStringList localPaths(const QList<QUrl> &picked)
{
    QStringList paths;
    for (const QUrl &url : picked) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

QStringList excelExtensions()
{
    return {QStringLiteral("xlsx"), QStringLiteral("xls")};
}

} // namespace

// The picker is held by reference and must outlive this object; the recognizer is owned here and
// is built on the given network manager.
ImportLocalDatasourceImpl::ImportLocalDatasourceImpl(ImportFilePicker &picker, QNetworkAccessManager &network)
    : m_picker(picker), m_recognizer(std::make_unique<VisionTextRecognizer>(network))
{
}

ImportLocalDatasourceImpl::~ImportLocalDatasourceImpl() = default;

// Single-file pick: yields the first local path, or an empty string when the user cancelled or
// nothing picked was local, which callers treat as a cancel.
QCoro::Task<QString> ImportLocalDatasourceImpl::pickOne(QStringList extensions)
{
    const QList<QUrl> picked = co_await m_picker.pickFiles(ImportFilePicker::FileType::Custom, extensions, false);
    const QStringList paths = localPaths(picked);
    co_return paths.isEmpty() ? QString() : paths.first();
}

QCoro::Task<QStringList> ImportLocalDatasourceImpl::importFromTxt()
{
    QString path;
    // Only the pick is inside the try, so a picker failure gets the txt prefix while a failure in
    // readNames reaches the caller as thrown.
    try {
        const QStringList extensions{QStringLiteral("txt")};
        path = co_await pickOne(extensions);
    } catch (...) {
        throw AppException(ImportTexts::errorImportingFromTxt() + u' ' + currentErrorText());
    }
    if (path.isEmpty())
        co_return QStringList();
    QStringList names = co_await NameListReader::readNames(path, NameListReader::Kind::Txt);
    co_return names;
}

QCoro::Task<QStringList> ImportLocalDatasourceImpl::importFromCsv()
{
    QString path;
    try {
        const QStringList extensions{QStringLiteral("csv")};
        path = co_await pickOne(extensions);
    } catch (...) {
        throw AppException(ImportTexts::errorImportingFromCsv() + u' ' + currentErrorText());
    }
    if (path.isEmpty())
        co_return QStringList();
    QStringList names = co_await NameListReader::readNames(path, NameListReader::Kind::Csv);
    co_return names;
}

QCoro::Task<QStringList> ImportLocalDatasourceImpl::importFromExcel()
{
    QString path;
    try {
        const QStringList extensions = excelExtensions();
        path = co_await pickOne(extensions);
    } catch (...) {
        throw AppException(ImportTexts::errorImportingFromExcel() + u' ' + currentErrorText());
    }
    if (path.isEmpty())
        co_return QStringList();
    QStringList names = co_await NameListReader::readNames(path, NameListReader::Kind::Excel);
    co_return names;
}

QCoro::Task<OCRResult> ImportLocalDatasourceImpl::importFromImages(OCRProgressCallback onProgress)
{
    QStringList paths;
    try {
        // Left empty because FileType::Image ignores the extension list; multiple selection is
        // allowed here.
        const QStringList anyExtension;
        const QList<QUrl> picked = co_await m_picker.pickFiles(ImportFilePicker::FileType::Image, anyExtension, true);
        paths = localPaths(picked);
    } catch (...) {
        throw AppException(ImportTexts::errorImportingFromImages() + u' ' + currentErrorText());
    }
    if (paths.isEmpty())
        co_return OCRResult();
    OCRResult result = co_await recognizeImages(std::move(paths), std::move(onProgress));
    co_return result;
}

QCoro::Task<OCRResult> ImportLocalDatasourceImpl::recognizeImages(QStringList imagePaths,
                                                                  OCRProgressCallback onProgress)
{
    QStringList names;
    QList<OCRFailedImage> failures;
    // Counts images that gave at least one name; the rest go to failures, so three images where
    // one has no text, one gives names and one throws yield total 3, successCount 1 and two
    // failures.
    int successCount = 0;
    const int total = int(imagePaths.size());

    // One image at a time: one request in flight, results and progress in picking order.
    for (int i = 0; i < total; ++i) {
        const QString &path = imagePaths.at(i);
        const QString fileName = QFileInfo(path).fileName();
        try {
            const QString text = co_await m_recognizer->recognizeText(path);
            // An empty reply means no text was found; text that holds no usable name is a separate
            // failure reason.
            if (text.isEmpty()) {
                failures.append(OCRFailedImage(path, fileName, OCRFailedImage::reasonNoText()));
            } else {
                const QStringList found = NameListParser::parseRecognizedText(text);
                if (found.isEmpty()) {
                    failures.append(OCRFailedImage(path, fileName, OCRFailedImage::reasonNoValidNames()));
                } else {
                    names.append(found);
                    ++successCount;
                }
            }
            if (onProgress)
                onProgress(i + 1, total);
        } catch (...) {
            failures.append(OCRFailedImage(path, fileName, OCRFailedImage::reasonError(), currentErrorText()));
        }
    }
    co_return OCRResult(std::move(names), total, successCount, std::move(failures));
}

} // namespace velmora
