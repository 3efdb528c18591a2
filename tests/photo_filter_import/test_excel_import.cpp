// Excel name lists: .xlsx workbooks written here with libxlsxwriter, damaged packages built with
// libzip, and the .xls path's error handling.
#include "core/error/exceptions.h"
#include "features/photo_filter/import/data/readers/cell_text.h"
#include "features/photo_filter/import/data/readers/name_list_reader.h"
#include "features/photo_filter/import/data/readers/zip_archive_reader.h"
#include "xlsx_fixtures.h"

#include "run_task.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

using namespace velmora;
using namespace xlsx_fixtures;


class TestExcelImport : public QObject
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

    static QStringList read(const QString &path) { return runTask(NameListReader::readNamesFromFile(path)); }

    static QString errorOf(const QString &path)
    {
        try {
            const QStringList names = NameListReader::readNamesFromFileBlocking(path);
            return QStringLiteral("no error, %1 names").arg(names.size());
        } catch (const AppException &e) {
            return e.text();
        }
    }

    // Column A of the first sheet: shared strings (plain and rich), numbers, blanks, a boolean;
    // column B and the second sheet must not leak in.
    QString writeWorkbook(const QString &name, bool constantMemory)
    {
        const QString path = m_dir.filePath(name);
        lxw_workbook_options options{};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        options.tmpdir = nullptr;
        lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        lxw_worksheet *first = workbook_add_worksheet(workbook, "Danh sách");
        lxw_worksheet *second = workbook_add_worksheet(workbook, "Other");
        lxw_format *bold = workbook_add_format(workbook);
        format_set_bold(bold);

        worksheet_write_string(first, 0, 0, "Name", nullptr);
        worksheet_write_string(first, 0, 1, "ignored B1", nullptr);
        worksheet_write_string(first, 1, 0, "IMG_1", nullptr);
        worksheet_write_number(first, 2, 0, 42, nullptr);
        worksheet_write_number(first, 3, 0, 12.5, nullptr);
        // row 4 left empty
        worksheet_write_string(first, 5, 0, "  Ảnh 7  ", nullptr);
        worksheet_write_blank(first, 6, 0, bold);
        worksheet_write_number(first, 7, 0, 1234567890123.0, nullptr);
        worksheet_write_number(first, 8, 0, 0.0001, nullptr);
        worksheet_write_string(first, 9, 0, "IMG_1", nullptr); // duplicates stay
        worksheet_write_boolean(first, 10, 0, 1, nullptr);
        worksheet_write_number(first, 11, 0, -7, nullptr);
        if (!constantMemory) {
            lxw_rich_string_tuple plain{nullptr, const_cast<char *>("DSC_")};
            lxw_rich_string_tuple strong{bold, const_cast<char *>("0042")};
            lxw_rich_string_tuple *runs[] = {&plain, &strong, nullptr};
            worksheet_write_rich_string(first, 12, 0, runs, nullptr);
        }
        worksheet_write_string(second, 0, 0, "from second sheet", nullptr);
        if (workbook_close(workbook) != LXW_NO_ERROR)
            qFatal("libxlsxwriter could not write the fixture");
        return path;
    }

private Q_SLOTS:
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << 1234.0 << "1234";
        QTest::newRow("decimal") << 12.5 << "12.5";
        QTest::newRow("negative") << -7.0 << "-7";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("small") << 0.0001 << "0.0001";
        QTest::newRow("large") << 1e20 << "100000000000000000000";
        QTest::newRow("13 digits") << 1234567890123.0 << "1234567890123";
        QTest::newRow("binary fraction") << 0.1 << "0.1";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(CellText::fromNumber(value), expected);
    }

    void xlsxWrittenByLibxlsxwriter()
    {
        const QStringList expected{"Name", "IMG_1", "42", "12.5", QStringLiteral("Ảnh 7"), "1234567890123",
                                   "0.0001", "IMG_1", "TRUE", "-7", "DSC_0042"};
        QCOMPARE(read(writeWorkbook("shared.xlsx", false)), expected);
        // Constant-memory mode writes inline strings instead of a shared string table.
        QCOMPARE(read(writeWorkbook("inline.xlsx", true)), expected.mid(0, expected.size() - 1));
    }

    void xlsxHandBuiltParts()
    {
        // Sheet order comes from workbook.xml, part names from the relationships; rich runs are
        // joined without phonetic hints, cells without a reference follow their row position.
        const QByteArray xlsx = makeZip({{"[Content_Types].xml", kContentTypes},
                                         {"_rels/.rels", kPackageRels},
                                         {"xl/workbook.xml", kWorkbook},
                                         {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                                         {"xl/strings.xml", kSharedStrings},
                                         {"xl/worksheets/a.xml", kSheetA},
                                         {"xl/worksheets/b.xml", "<worksheet/>"}});
        QCOMPARE(read(writeFile("parts.xlsx", xlsx)),
                 (QStringList{"IMG_1", "inline", "TRUE", "#N/A", "formula text", "1234"}));
    }

    void xlsxWithoutSheetIsEmpty()
    {
        const QByteArray xlsx = makeZip({{"xl/workbook.xml", "<workbook><sheets/></workbook>"}});
        QCOMPARE(read(writeFile("nosheet.xlsx", xlsx)), QStringList());
    }

    void damagedWorkbooks_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("detail");
        QTest::newRow("not a workbook") << "text.xlsx" << QByteArray("just text") << "not an Excel workbook";
        QTest::newRow("truncated zip") << "cut.xlsx" << QByteArray("PK\x03\x04\x14\x00", 6)
                                       << "Cannot read the workbook as a ZIP archive";
        QTest::newRow("zip without workbook")
            << "empty.xlsx" << makeZip({{"hello.txt", "hi"}}) << "not an Excel workbook";
        QTest::newRow("malformed workbook XML")
            << "badxml.xlsx" << makeZip({{"xl/workbook.xml", "<workbook><sheets><</workbook>"}})
            << "Malformed XML in xl/workbook.xml";
        QTest::newRow("sheet part missing")
            << "nosheetpart.xlsx"
            << makeZip({{"_rels/.rels", kPackageRels},
                        {"xl/workbook.xml", kWorkbook},
                        {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                        {"xl/strings.xml", kSharedStrings}})
            << "The workbook has no part xl/worksheets/a.xml";
        QTest::newRow("shared string index out of range")
            << "badindex.xlsx"
            << makeZip({{"xl/workbook.xml", kWorkbook},
                        {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                        {"xl/strings.xml", "<sst><si><t>only</t></si></sst>"},
                        {"xl/worksheets/a.xml", "<worksheet><sheetData><row><c t=\"s\"><v>3</v></c></row></sheetData></worksheet>"}})
            << "Invalid shared string index 3";
        QTest::newRow("legacy xls header, damaged body")
            << "bad.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1garbage", 15) << "Cannot read the .xls workbook";
    }
    void damagedWorkbooks()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, detail);
        const QString text = errorOf(writeFile(fileName, content));
        const QString prefix =
            QStringLiteral("Exception: Lỗi khi nhập từ file Excel: Exception: Lỗi khi đọc file Excel: Exception: ");
        QVERIFY2(text.startsWith(prefix), qPrintable(text));
        QVERIFY2(text.contains(detail), qPrintable(text));
    }

    void oversizedEntryIsRefused()
    {
        // 65 MiB of zeros deflates to a few hundred KiB: the reader must stop at its cap.
        const QByteArray zeros(ZipArchiveReader::kMaxEntrySize + 1024 * 1024, '\0');
        const ZipArchiveReader zip(makeZip({{"xl/workbook.xml", zeros}}));
        QVERIFY(zip.contains("XL/Workbook.xml"));
        try {
            (void)zip.read("xl/workbook.xml");
            QFAIL("an oversized entry was read");
        } catch (const AppException &e) {
            QVERIFY2(e.message().contains("too large"), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestExcelImport)
#include "test_excel_import.moc"
