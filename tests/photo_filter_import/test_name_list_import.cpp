// TXT and CSV name lists, the shared trimming, and the picker / repository / use case plumbing.
#include "core/error/exceptions.h"
#include "features/photo_filter/import/data/datasources/import_local_datasource_impl.h"
#include "features/photo_filter/import/data/readers/csv_name_list_parser.h"
#include "features/photo_filter/import/data/readers/name_list_parser.h"
#include "features/photo_filter/import/data/readers/name_list_reader.h"
#include "features/photo_filter/import/data/repositories/import_repository_impl.h"
#include "features/photo_filter/import/domain/usecases/import_from_csv_use_case.h"
#include "features/photo_filter/import/domain/usecases/import_from_images_use_case.h"
#include "features/photo_filter/import/domain/usecases/import_from_txt_use_case.h"
#include "i18n/locale_settings.h"
#include "run_task.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

class FakePicker : public ImportFilePicker
{
public:
    QList<QUrl> picked;
    bool fail = false;
    FileType lastType = FileType::Custom;
    QStringList lastExtensions;
    bool lastMultiple = false;

    QCoro::Task<QList<QUrl>> pickFiles(FileType type, QStringList extensions, bool allowMultiple) override
    {
        lastType = type;
        lastExtensions = extensions;
        lastMultiple = allowMultiple;
        if (fail)
            throw AppException(QStringLiteral("picker broke"));
        co_return picked;
    }
};

} // namespace

class TestNameListImport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write fixture");
        file.write(content);
        return path;
    }

private Q_SLOTS:
    void trimName_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii spaces and tabs") << QStringLiteral(" \t IMG_1 \t") << QStringLiteral("IMG_1");
        QTest::newRow("no-break and ideographic spaces")
            << QStringLiteral("\u00A0\u3000IMG_1\u2009") << QStringLiteral("IMG_1");
        QTest::newRow("byte-order mark") << QStringLiteral("\uFEFFIMG_1\uFEFF") << QStringLiteral("IMG_1");
        QTest::newRow("inner space kept") << QStringLiteral(" IMG 1 ") << QStringLiteral("IMG 1");
        QTest::newRow("only white space") << QStringLiteral(" \u00A0\r\n") << QString();
    }
    void trimName()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(NameListParser::trimName(input), expected);
    }

    void textList_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("blank line, padding, CRLF")
            << QStringLiteral("IMG_1\n\n  IMG_2  \r\nIMG_3")
            << QStringList{"IMG_1", "IMG_2", "IMG_3"};
        QTest::newRow("only white space") << QStringLiteral("  \n\t\r\n ") << QStringList();
        QTest::newRow("commas, tabs, semicolons stay")
            << QStringLiteral("a,b\tc;d\rDSC 1")
            << QStringList{"a,b\tc;d", "DSC 1"};
        QTest::newRow("duplicates kept in order") << QStringLiteral("b\na\nb") << QStringList{"b", "a", "b"};
    }
    void textList()
    {
        QFETCH(QString, content);
        QFETCH(QStringList, expected);
        QCOMPARE(NameListParser::parseTextList(content), expected);
    }

    void recognizedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("comma and lines") << QStringLiteral("IMG_1, IMG_2\nIMG_3")
                                         << QStringList{"IMG_1", "IMG_2", "IMG_3"};
        QTest::newRow("separators only") << QStringLiteral(" ,\n, \r") << QStringList();
        QTest::newRow("semicolon stays") << QStringLiteral("a;b") << QStringList{"a;b"};
    }
    void recognizedText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(NameListParser::parseRecognizedText(text), expected);
    }

    void csvList_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("numbers skipped unless quoted")
            << QStringLiteral("a.jpg,x\r\n1234,y\r\n\"5678\",z\r\n") << QStringList{"a.jpg", "5678"};
        QTest::newRow("decimal, signed and exponent numbers skipped")
            << QStringLiteral("12.5\n-3\n1e3\n 42 \n0x1F\nIMG_9") << QStringList{"IMG_9"};
        QTest::newRow("number-like names stay") << QStringLiteral("1234.jpg\n12-3\n1.2.3")
                                                << QStringList{"1234.jpg", "12-3", "1.2.3"};
        QTest::newRow("quoted comma, quote and line break")
            << QStringLiteral("\"a,b\",c\r\n\"say \"\"hi\"\"\",d\r\n\"two\nlines\",e")
            << QStringList{"a,b", "say \"hi\"", "two\nlines"};
        QTest::newRow("LF-only rows") << QStringLiteral("IMG_1,x\nIMG_2,y\nIMG_3") << QStringList{"IMG_1", "IMG_2", "IMG_3"};
        QTest::newRow("CR-only rows") << QStringLiteral("IMG_1,x\rIMG_2,y\r") << QStringList{"IMG_1", "IMG_2"};
        QTest::newRow("blank rows and padding")
            << QStringLiteral("\r\n  IMG_1  ,x\r\n,\r\n \r\nIMG_2") << QStringList{"IMG_1", "IMG_2"};
        QTest::newRow("header row kept") << QStringLiteral("Name\nIMG_1") << QStringList{"Name", "IMG_1"};
        QTest::newRow("stray quote inside field") << QStringLiteral("ab\"c,d\n\"x\"y,z")
                                                  << QStringList{"ab\"c", "xy"};
        QTest::newRow("unterminated quote runs to the end")
            << QStringLiteral("IMG_1\n\"IMG_2,\nIMG_3") << QStringList{"IMG_1", "IMG_2,\nIMG_3"};
        QTest::newRow("only white space") << QStringLiteral(" \r\n ") << QStringList();
    }
    void csvList()
    {
        QFETCH(QString, content);
        QFETCH(QStringList, expected);
        QCOMPARE(CsvNameListParser::parseNames(content), expected);
    }

    void readFiles_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("txt with BOM and CRLF")
            << "list.txt" << QByteArray("\xEF\xBB\xBFIMG_1\r\n\r\n  IMG_2  \r\nIMG_3\r\n")
            << QStringList{"IMG_1", "IMG_2", "IMG_3"};
        QTest::newRow("txt Vietnamese names") << "vi.TXT" << QByteArray("Ảnh_1\nẢnh_2")
                                              << QStringList{QStringLiteral("Ảnh_1"), QStringLiteral("Ảnh_2")};
        QTest::newRow("csv with BOM before quoted field")
            << "list.csv" << QByteArray("\xEF\xBB\xBF\"IMG,1\",x\r\nIMG_2,y")
            << QStringList{"IMG,1", "IMG_2"};
        QTest::newRow("empty txt") << "empty.txt" << QByteArray() << QStringList();
    }
    void readFiles()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        const QString path = writeFile(fileName, content);
        QCOMPARE(runTask(NameListReader::readNamesFromFile(path)), expected);
    }

    void readErrors_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expectedPrefix");
        QTest::newRow("invalid UTF-8 txt")
            << "bad.txt" << QByteArray("IMG_1\n\xC3\x28\n")
            << QStringLiteral("Exception: Lỗi khi nhập từ file TXT: Exception: The file is not valid UTF-8");
        QTest::newRow("truncated UTF-8 csv")
            << "bad.csv" << QByteArray("IMG_1\n\xE1\xBA")
            << QStringLiteral("Exception: Lỗi khi nhập từ file CSV: Exception: The file is not valid UTF-8");
        QTest::newRow("unknown extension") << "list.pdf" << QByteArray("x")
                                           << QStringLiteral("Exception: Unsupported name list file list.pdf");
    }
    void readErrors()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, expectedPrefix);
        const QString path = writeFile(fileName, content);
        try {
            const QStringList names = runTask(NameListReader::readNamesFromFile(path));
            QFAIL(qPrintable(QStringLiteral("read %1 names instead of failing").arg(names.size())));
        } catch (const AppException &e) {
            QVERIFY2(e.text().startsWith(expectedPrefix), qPrintable(e.text()));
        }
    }

    void messagesFollowTheLanguage()
    {
        const QString path = writeFile("en.txt", "\xFF");
        LocaleSettings::instance().setLocale(AppLocale::en);
        QString text;
        try {
            (void)NameListReader::readNamesFromFileBlocking(path);
        } catch (const AppException &e) {
            text = e.text();
        }
        LocaleSettings::instance().setLocale(AppLocale::vi);
        QVERIFY2(text.startsWith("Exception: Error importing from TXT file: Exception: "), qPrintable(text));
    }

    void missingFileFails()
    {
        QVERIFY_THROWS_EXCEPTION(AppException,
                                 NameListReader::readNamesFromFileBlocking(m_dir.filePath("absent.txt")));
    }

    void pickerAndRepository()
    {
        FakePicker picker;
        QNetworkAccessManager network;
        ImportLocalDatasourceImpl datasource(picker, network);
        ImportRepositoryImpl repository(datasource);

        // Cancelled, and entries without a local path: both read as nothing picked.
        ImportFromTxtUseCase txt(repository);
        auto result = runTask(txt.call(NoParams{}));
        QVERIFY(result.isRight() && result.right().isEmpty());
        QCOMPARE(picker.lastExtensions, QStringList{"txt"});
        QVERIFY(!picker.lastMultiple);
        picker.picked = {QUrl(QStringLiteral("https://example.com/list.txt"))};
        result = runTask(txt.call(NoParams{}));
        QVERIFY(result.isRight() && result.right().isEmpty());

        picker.picked = {QUrl::fromLocalFile(writeFile("pick.csv", "a.jpg\r\n1234\r\n\"5678\""))};
        ImportFromCsvUseCase csv(repository);
        result = runTask(csv.call(NoParams{}));
        QVERIFY(result.isRight());
        QCOMPARE(result.right(), (QStringList{"a.jpg", "5678"}));
        QCOMPARE(picker.lastExtensions, QStringList{"csv"});

        // A read error ends as a file failure carrying the wrapped text.
        picker.picked = {QUrl::fromLocalFile(writeFile("pick.txt", "\xFF"))};
        result = runTask(txt.call(NoParams{}));
        QVERIFY(result.isLeft());
        QCOMPARE(result.left().kind(), Failure::Kind::File);
        QVERIFY(result.left().message().startsWith(
            QStringLiteral("Exception: Lỗi khi nhập từ file TXT: Exception: ")));

        // Images: a cancelled picker is the empty result; a broken picker fails the import.
        ImportFromImagesUseCase images(repository);
        picker.picked = {};
        const auto empty = runTask(images.call(ImportFromImagesParams{}));
        QVERIFY(empty.isRight());
        QCOMPARE(empty.right(), OCRResult());
        QCOMPARE(picker.lastType, ImportFilePicker::FileType::Image);
        QVERIFY(picker.lastMultiple);
        picker.fail = true;
        const auto failed = runTask(images.call(ImportFromImagesParams{}));
        QVERIFY(failed.isLeft());
        QCOMPARE(failed.left(),
                 Failure::file(QStringLiteral("Exception: Lỗi khi nhập từ ảnh: Exception: picker broke")));
    }

    void ocrResultDerivedValues()
    {
        const OCRFailedImage failure("/p/a.jpg", "a.jpg", OCRFailedImage::reasonNoText());
        const OCRResult partial({"IMG_1"}, 2, 1, {failure});
        QVERIFY(partial.hasFailures() && partial.hasAnySuccess());
        QVERIFY(!partial.isCompleteSuccess() && !partial.isCompleteFailure());
        QCOMPARE(partial.failedCount(), 1);
        const OCRResult none({}, 1, 0, {failure});
        QVERIFY(none.isCompleteFailure() && !none.hasAnySuccess());
        const OCRResult all({"IMG_1"}, 1, 1, {});
        QVERIFY(all.isCompleteSuccess());
        QVERIFY(!OCRResult().isCompleteFailure() && !OCRResult().hasFailures());
        QVERIFY(partial != all);
    }
};

QTEST_GUILESS_MAIN(TestNameListImport)
#include "test_name_list_import.moc"
