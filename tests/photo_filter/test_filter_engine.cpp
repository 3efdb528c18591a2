/*
 * Exercises the filter engine over a real file datasource, checking FilterResult contents and the
 * exact sequence of progress reports. init gives each test new source and destination temporary
 * folders and a new engine. run builds a FilterConfig from them, records every duplicate conflict
 * the engine raises, and records each progress report as a Report after checking its total is 100.
 * Report compares progress, task text and current file, and toString lets QCOMPARE print
 * mismatches. Progress moves through set stages: 0 scan, 5 format filter, 10 search start, 10 to
 * 20 across the names, 20 to 90 across copied bytes, 95 destination clean-up, then 100.
 */
#include "await_task.h"
#include "fake_command_runner.h"

#include "features/photo_filter/data/datasources/file_local_datasource_impl.h"
#include "features/photo_filter/data/datasources/filter_local_datasource_impl.h"
#include "features/photo_filter/data/platform/preset_folder_picker.h"
#include "i18n/i18n.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

// Sizes in MiB set how many copy progress reports a file produces.
constexpr qint64 MiB = 1024 * 1024;

// One progress report cut down to the fields the tests compare; the total is checked in run
// instead.
struct Report
{
    int progress;
    QString task;
    QString file;
    friend bool operator==(const Report &, const Report &) = default;
};

// Found by argument lookup in this namespace so QCOMPARE can print Report values when lists
// differ.
char *toString(const Report &r)
{
    return QTest::toString(QStringLiteral("(%1, %2, %3)").arg(r.progress).arg(r.task, r.file));
}

} // namespace

class TestFilterEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void emptySourceFolder();
    void searchProgressSteps();
    void copyProgressOfOneFile();
    void sameNameTwiceCopiesTwice();
    void formatNarrowsCandidates_data();
    void formatNarrowsCandidates();
    void invalidConfigReportsNothing();
    void missingSourceFolderFailsRun();
    void existingDestinationIsReplaced();
    void copyOntoSourceGoesToErrorFiles();

private:
    void write(const QString &name, qint64 size, char fill = 'x');
    FilterResult run(QStringList names, SearchMode mode = SearchMode::containsAnywhere,
                     FileFormat format = FileFormat::all, std::optional<QString> destination = std::nullopt);

    std::unique_ptr<QTemporaryDir> m_src;
    std::unique_ptr<QTemporaryDir> m_dst;
    std::shared_ptr<FileLocalDatasourceImpl> m_files;
    // Shares m_files, so the engine scans and copies through the same datasource the tests set up.
    std::unique_ptr<FilterLocalDatasourceImpl> m_engine;
    QList<Report> m_reports;
    QList<DuplicateFileConflict> m_conflicts;
};

void TestFilterEngine::init()
{
    m_src = std::make_unique<QTemporaryDir>();
    m_dst = std::make_unique<QTemporaryDir>();
    m_files = std::make_shared<FileLocalDatasourceImpl>(std::make_shared<PresetFolderPicker>(),
                                                        std::make_shared<FakeCommandRunner>(),
                                                        FileCommands(FileCommands::Platform::Linux));
    m_engine = std::make_unique<FilterLocalDatasourceImpl>(m_files);
    m_reports.clear();
    m_conflicts.clear();
}

void TestFilterEngine::write(const QString &name, qint64 size, char fill)
{
    QFile f(m_src->filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, fill));
}

FilterResult TestFilterEngine::run(QStringList names, SearchMode mode, FileFormat format,
                                   std::optional<QString> destination)
{
    // The destination defaults to the m_dst folder; a test may pass another, such as the source
    // folder itself.
    const FilterConfig config(m_src->path(), destination.value_or(m_dst->path()), format, mode, std::move(names));
    // Every conflict the engine raises is recorded before the answer goes back.
    auto onDuplicate = [this](QString, DuplicateFileConflict c) -> QCoro::Task<DuplicateFileConflict> {
        m_conflicts.append(c);
        c.action = DuplicateAction::skip; // ignored: the filter always overwrites
        co_return c;
    };
    return awaitTask(m_engine->filterImages(config, onDuplicate, [this](const FilterProgress &p) {
        // Every report is on a 0 to 100 scale.
        QCOMPARE(p.total, 100);
        m_reports.append({p.progress, p.currentTask, p.currentFile});
    }));
}

void TestFilterEngine::emptySourceFolder()
{
    const FilterResult r = run({QStringLiteral("a"), QStringLiteral("b")});
    QVERIFY(r.success());
    // With no files to search, every name is reported as not found, in the order given.
    QCOMPARE(r.notFoundNames(), (QStringList{"a", "b"}));
    QCOMPARE(r.totalFound() + r.totalCopied(), 0);
    QCOMPARE(r.totalNotFound(), 2);
    QCOMPARE(r.destinationFolder(), m_dst->path());
    // Each name gets one search step spread evenly over 10 to 20, so two names give 15 and 20; no
    // copy or clean-up step appears because nothing was found.
    QCOMPARE(m_reports, (QList<Report>{{0, "Đang quét thư mục nguồn...", ""},
                                       {5, "Đang lọc theo định dạng file...", ""},
                                       {10, "Bắt đầu tìm kiếm file...", ""},
                                       {15, "Đang tìm kiếm \"a\"...", ""},
                                       {20, "Đang tìm kiếm \"b\"...", ""},
                                       {100, "Hoàn tất quá trình lọc...", ""}}));
}

void TestFilterEngine::searchProgressSteps()
{
    write(QStringLiteral("x.jpg"), 1);
    run({QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n3")});
    QList<Report> search;
    for (const Report &r : m_reports) {
        // Keeps only the per-name search lines and the per-file check lines.
        if (r.task.startsWith(QStringLiteral("Đang tìm kiếm")) || r.task.startsWith(QStringLiteral("Đang kiểm tra")))
            search.append(r);
    }
    // Three names split 10 to 20 into steps of 10/3: 13.3, 16.7 and 20 round to 13, 17 and 20, and
    // the check of each candidate file reuses its name's percent.
    QCOMPARE(search, (QList<Report>{{13, "Đang tìm kiếm \"n1\"...", ""},
                                    {13, "Đang kiểm tra file: x.jpg", "x.jpg"},
                                    {17, "Đang tìm kiếm \"n2\"...", ""},
                                    {17, "Đang kiểm tra file: x.jpg", "x.jpg"},
                                    {20, "Đang tìm kiếm \"n3\"...", ""},
                                    {20, "Đang kiểm tra file: x.jpg", "x.jpg"}}));
}

void TestFilterEngine::copyProgressOfOneFile()
{
    write(QStringLiteral("IMG_1.JPG"), 3 * MiB);
    // The lower-case name matches IMG_1.JPG, so matching ignores case.
    const FilterResult r = run({QStringLiteral("img_1")});
    QVERIFY(r.success());
    QCOMPARE(r.copiedFiles(), QStringList{m_src->filePath("IMG_1.JPG")});
    // Copying spans 20 to 90 by bytes: after 1 of 3 MiB, 20 + 70/3 = 43.3 rounds to 43, after 2
    // MiB 66.7 rounds to 67, then 90; the task text carries the file's own percent with one
    // decimal.
    QCOMPARE(m_reports, (QList<Report>{{0, "Đang quét thư mục nguồn...", ""},
                                       {5, "Đang lọc theo định dạng file...", ""},
                                       {10, "Bắt đầu tìm kiếm file...", ""},
                                       {20, "Đang tìm kiếm \"img_1\"...", ""},
                                       {20, "Đang kiểm tra file: IMG_1.JPG", "IMG_1.JPG"},
                                       {20, "Bắt đầu copy 1 file...", ""},
                                       {43, "Đang copy IMG_1.JPG (33.3%)", "IMG_1.JPG"},
                                       {67, "Đang copy IMG_1.JPG (66.7%)", "IMG_1.JPG"},
                                       {90, "Đang copy IMG_1.JPG (100.0%)", "IMG_1.JPG"},
                                       {95, "Đang tối ưu thư mục đích...", ""},
                                       {100, "Hoàn tất quá trình lọc...", ""}}));
}

void TestFilterEngine::sameNameTwiceCopiesTwice()
{
    write(QStringLiteral("IMG_1.JPG"), 10);
    write(QStringLiteral("IMG_10.JPG"), 20);
    write(QStringLiteral("IMG_2.JPG"), 5);
    // Both names match IMG_1.JPG and IMG_10.JPG in contains mode but not IMG_2.JPG; a repeated
    // name is searched and copied again, not merged.
    const FilterResult r = run({QStringLiteral("IMG_1"), QStringLiteral("img_1")});
    QVERIFY(r.success());
    QCOMPARE(r.totalFound(), 4);
    QCOMPARE(r.totalCopied(), 4);
    QCOMPARE(r.foundFiles().mid(0, 2), r.foundFiles().mid(2, 2)); // same files, in listing order, per name
    QStringList firstName = r.foundFiles().mid(0, 2);
    firstName.sort();
    QCOMPARE(firstName, (QStringList{m_src->filePath("IMG_1.JPG"), m_src->filePath("IMG_10.JPG")}));
    QCOMPARE(r.copiedFiles(), r.foundFiles());
    // The second pass finds its own first copies.
    QCOMPARE(m_conflicts.size(), 2);
    // After being written twice, the destination copy still holds the source's 20 bytes.
    QCOMPARE(QFileInfo(m_dst->filePath("IMG_10.JPG")).size(), qint64(20));
}

void TestFilterEngine::formatNarrowsCandidates_data()
{
    QTest::addColumn<FileFormat>("format");
    QTest::addColumn<QStringList>("found");
    // Under all only the CR3 and JPG files are found; the tif and png files are found only when
    // their own format is chosen.
    QTest::newRow("all") << FileFormat::all << QStringList{"IMG_0001.CR3", "IMG_0001.JPG"};
    QTest::newRow("cr3") << FileFormat::cr3 << QStringList{"IMG_0001.CR3"};
    // The tiff format picks the .tif extension.
    QTest::newRow("tiff") << FileFormat::tiff << QStringList{"IMG_0001.tif"};
    QTest::newRow("png") << FileFormat::png << QStringList{"IMG_0001.png"};
}

void TestFilterEngine::formatNarrowsCandidates()
{
    QFETCH(FileFormat, format);
    QFETCH(QStringList, found);
    // IMG_00011.JPG would match in contains mode; exact mode must leave it out.
    for (const char *name : {"IMG_0001.CR3", "IMG_0001.JPG", "IMG_0001.tif", "IMG_0001.png", "IMG_00011.JPG"})
        write(QLatin1String(name), 1);
    const FilterResult r = run({QStringLiteral("IMG_0001")}, SearchMode::exactMatch, format);
    QStringList names;
    for (const QString &path : r.foundFiles())
        names << QFileInfo(path).fileName();
    names.sort();
    QCOMPARE(names, found);
}

void TestFilterEngine::invalidConfigReportsNothing()
{
    // A config with no source is invalid; no duplicate handler is passed since nothing should be
    // copied.
    FilterConfig config(std::nullopt, m_dst->path(), FileFormat::all, SearchMode::containsAnywhere, {"a"});
    const FilterResult r = awaitTask(m_engine->filterImages(config, {}, [this](const FilterProgress &) {
        m_reports.append(Report{});
    }));
    QVERIFY(!r.success());
    QCOMPARE(r.errorMessage(), QStringLiteral("Cấu hình không hợp lệ"));
    // Validation fails before the first stage, so no progress is reported at all.
    QVERIFY(m_reports.isEmpty());
    QCOMPARE(r.destinationFolder(), std::nullopt);
}

void TestFilterEngine::missingSourceFolderFailsRun()
{
    const QString gone = m_src->path();
    // Removes the folder but keeps the QTemporaryDir object, so run still uses its path.
    m_src->remove();
    const FilterResult r = run({QStringLiteral("a")});
    QVERIFY(!r.success());
    // The folder error is wrapped twice, each layer with its own Exception: prefix.
    QCOMPARE(r.errorMessage(), QStringLiteral("Lỗi trong quá trình lọc: Exception: ")
                                   + translate("photoFilter.errorReadingFolder")
                                   + QStringLiteral(" Exception: Thư mục không tồn tại"));
    // A run that fails while scanning reports no names as not found and gives no destination.
    QCOMPARE(r.totalNotFound(), 0);
    QVERIFY(r.notFoundNames().isEmpty());
    QCOMPARE(r.destinationFolder(), std::nullopt);
    // Exactly one report is sent before the failure.
    QCOMPARE(m_reports.size(), 1);
}

void TestFilterEngine::existingDestinationIsReplaced()
{
    write(QStringLiteral("a.nef"), 4, 'n');
    QFile old(m_dst->filePath("a.nef"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // An older, larger file already sits at the destination name.
    old.write(QByteArray(1000, 'o'));
    old.close();
    const FilterResult r = run({QStringLiteral("a")}, SearchMode::startsWith);
    QCOMPARE(r.totalCopied(), 1);
    // One conflict is raised, and its action is overwrite even though the handler answers skip;
    // the final field is false here.
    QCOMPARE(m_conflicts, (QList<DuplicateFileConflict>{{"a.nef", m_src->filePath("a.nef"), m_dst->filePath("a.nef"),
                                                         DuplicateAction::overwrite, false}}));
    QFile copy(m_dst->filePath("a.nef"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The old 1000 bytes are gone, not kept past the 4 new ones.
    QCOMPARE(copy.readAll(), QByteArray(4, 'n'));
}

void TestFilterEngine::copyOntoSourceGoesToErrorFiles()
{
    write(QStringLiteral("a.jpg"), MiB, 'k');
    write(QStringLiteral("b.jpg"), 3, 'b');
    // The source folder is also the destination; only a.jpg contains a.
    const FilterResult r = run({QStringLiteral("a")}, SearchMode::containsAnywhere, FileFormat::all, m_src->path());
    // A refused copy does not fail the whole run; the file lands in errorFiles instead.
    QVERIFY(r.success());
    QCOMPARE(r.errorFiles(), QStringList{m_src->filePath("a.jpg")});
    QVERIFY(r.copiedFiles().isEmpty());
    QFile source(m_src->filePath("a.jpg"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QCOMPARE(source.readAll(), QByteArray(MiB, 'k'));
    // No clean-up without a successful copy.
    for (const Report &rep : m_reports)
        QVERIFY(rep.progress != 95);
}

QTEST_GUILESS_MAIN(TestFilterEngine)
#include "test_filter_engine.moc"
