/*
 * Drives the filter command-line front end through its run and parse entry points against real
 * temporary folders. Each test gets a new temporary directory from init, holding an existing src
 * folder and a dst path that is not created. run builds the whole stack: a file datasource with a
 * preset picker, a recording command runner and Linux commands, then the filter engine and both
 * repositories. It captures standard output and error into m_outText and m_errText, and tests then
 * check the exit code, the printed summary lines and the files left in dst. The last test drives
 * TerminalProgress directly, both off and on a terminal.
 */
#include "await_task.h"
#include "fake_command_runner.h"

#include "features/photo_filter/data/datasources/file_local_datasource_impl.h"
#include "features/photo_filter/data/datasources/filter_local_datasource_impl.h"
#include "features/photo_filter/data/platform/preset_folder_picker.h"
#include "features/photo_filter/data/repositories/file_repository_impl.h"
#include "features/photo_filter/data/repositories/photo_filter_repository_impl.h"
#include "features/photo_filter/presentation/cli/filter_cli.h"
#include "features/photo_filter/presentation/cli/terminal_progress.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

class TestFilterCli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void badArguments_data();
    void badArguments();
    void parsesOptions();
    void help();
    void endToEndWithNamesFile();
    void namesOnCommandLine();
    void copyFailuresGiveTheirOwnStatus();
    void progressOutput();

private:
    int run(const QStringList &args);
    void write(const QString &path, const QByteArray &content);

    // Recreated in init, so every test and every data row starts with empty folders; the src and
    // dst paths below live inside it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_outText;
    QString m_errText;
    QString m_src;
    QString m_dst;
};

void TestFilterCli::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_src = m_dir->filePath("src");
    // Only the path is made here; dst is left uncreated so badArguments can check that a rejected
    // run creates nothing.
    m_dst = m_dir->filePath("dst");
    QDir().mkpath(m_src);
    m_outText.clear();
    m_errText.clear();
}

void TestFilterCli::write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // QVERIFY returns from this void helper on failure, so the test fails here and nothing is
    // written.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

int TestFilterCli::run(const QStringList &args)
{
    // A new stack per call keeps runs independent; the command runner is a fake, so no external
    // tool is started.
    auto files = std::make_shared<FileLocalDatasourceImpl>(std::make_shared<PresetFolderPicker>(),
                                                           std::make_shared<FakeCommandRunner>(),
                                                           FileCommands(FileCommands::Platform::Linux));
    auto engine = std::make_shared<FilterLocalDatasourceImpl>(files);
    QTextStream out(&m_outText);
    QTextStream err(&m_errText);
    FilterCli cli(std::make_shared<PhotoFilterRepositoryImpl>(engine), std::make_shared<FileRepositoryImpl>(files), out,
                  err, false);
    // Blocks until the CLI task ends; the int it yields is the process exit code the tests
    // compare.
    const int code = awaitTask(cli.run(args));
    // Flushing moves buffered text into the captured strings before the tests read them.
    out.flush();
    err.flush();
    return code;
}

void TestFilterCli::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Placeholder for the source folder, whose path is only known per test after init;
    // badArguments swaps it in.
    const QString src = QStringLiteral("@SRC");
    QTest::newRow("nothing") << QStringList{} << "--source is required";
    QTest::newRow("no dest") << QStringList{"--source", src, "--name", "a"} << "--dest is required";
    QTest::newRow("no names") << QStringList{"--source", src, "--dest", "d"} << "--names FILE or --name";
    QTest::newRow("both name kinds") << QStringList{"--source", src, "--dest", "d", "--names", "n.txt", "--name", "a"}
                                     << "either --names or --name";
    // The option is the last argument, so there is no value to take.
    QTest::newRow("missing value") << QStringList{"--source"} << "--source needs a value";
    QTest::newRow("unknown option") << QStringList{"--source", src, "--frobnicate"} << "unknown argument '--frobnicate'";
    QTest::newRow("bad mode") << QStringList{"--source", src, "--dest", "d", "--name", "a", "--mode", "fuzzy"}
                              << "unknown --mode 'fuzzy'";
    QTest::newRow("bad format") << QStringList{"--source", src, "--dest", "d", "--name", "a", "--format", "heic"}
                                << "unknown --format 'heic'";
    // --name directly followed by another option leaves the name list empty.
    QTest::newRow("name without names") << QStringList{"--source", src, "--dest", "d", "--name", "--mode", "exact"}
                                        << "--name needs at least one name";
    // Every name given here counts as empty, so the list is rejected as a whole instead of being
    // silently dropped.
    QTest::newRow("blank names") << QStringList{"--source", src, "--dest", "d", "--name", "  ", "\xef\xbb\xbf"}
                                 << "only empty names";
    // This row passes every other check, so it shows the source folder's existence is checked
    // before any work starts.
    QTest::newRow("missing source") << QStringList{"--source", "/nonexistent/velmora", "--dest", "d", "--name", "a"}
                                    << "source folder does not exist";
    QTest::newRow("names file type") << QStringList{"--source", src, "--dest", "d", "--names", "list.pdf"}
                                     << "must be a .txt, .csv, .xlsx or .xls";
}

void TestFilterCli::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // Replaces the placeholder inside every argument that holds it.
    args.replaceInStrings(QStringLiteral("@SRC"), m_src);
    QCOMPARE(run(args), int(FilterCli::BadArguments));
    // The captured error text is printed when the check fails.
    QVERIFY2(m_errText.contains(message), qPrintable(m_errText));
    QVERIFY(m_errText.contains(QStringLiteral("--help")));
    QVERIFY(m_outText.isEmpty());
    // A rejected run must not create the destination folder.
    QVERIFY(!QFileInfo::exists(m_dst));
}

void TestFilterCli::parsesOptions()
{
    // Mixes the --opt=value and --opt value forms; --name takes every following argument up to the
    // next option and may repeat, so the three names are collected in order with surrounding
    // spaces trimmed.
    const auto parsed = FilterCli::parse({"--source=/s", "--dest", "/d", "--name", " IMG_1 ", "IMG_2", "--name=IMG_3",
                                          "--mode", "ends", "--format", "3FR", "--export-not-found"});
    QVERIFY(std::holds_alternative<FilterCliOptions>(parsed));
    const auto &o = std::get<FilterCliOptions>(parsed);
    QCOMPARE(o.source, QStringLiteral("/s"));
    QCOMPARE(o.destination, QStringLiteral("/d"));
    QCOMPARE(o.names, (QStringList{"IMG_1", "IMG_2", "IMG_3"}));
    QCOMPARE(o.mode, SearchMode::endsWith);
    // The format value is matched without regard to case, so 3FR gives threefr, just as ends gives
    // endsWith.
    QCOMPARE(o.format, FileFormat::threefr);
    QVERIFY(o.exportNotFound);
}

void TestFilterCli::help()
{
    // Help counts as success: exit code 0 and the usage text on standard output.
    QCOMPARE(run({"--help"}), 0);
    QVERIFY(m_outText.startsWith(QStringLiteral("Usage: velmora-agent filter")));
}

void TestFilterCli::endToEndWithNamesFile()
{
    write(m_src + "/IMG_1.JPG", "one");
    write(m_src + "/IMG_2.CR2", "two");
    write(m_src + "/other.jpg", "x");
    QDir().mkpath(m_src + "/sub");
    // A nested file with a matching name; the summary of two found shows only top-level files are
    // searched.
    write(m_src + "/sub/IMG_1.JPG", "nested");
    const QString list = m_dir->filePath("names.txt");
    // CRLF and LF endings, a blank line and a padded lower-case name: the file yields IMG_1, img_2
    // and missing, and img_2 still matches IMG_2.CR2.
    write(list, "IMG_1\r\n\r\n  img_2  \nmissing\n");

    QCOMPARE(run({"--source", m_src, "--dest", m_dst, "--names", list, "--export-not-found"}), 0);
    // Found 2 (IMG_1.JPG and IMG_2.CR2) and Not found 1 (missing); other.jpg matches no name.
    QVERIFY2(m_outText.contains(QStringLiteral("Found:     2\n")), qPrintable(m_outText));
    QVERIFY(m_outText.contains(QStringLiteral("Copied:    2\n")));
    QVERIFY(m_outText.contains(QStringLiteral("Not found: 1\n")));
    QVERIFY(m_outText.contains(QStringLiteral("Errors:    0\n")));
    QVERIFY(m_outText.contains(QStringLiteral("Time:      ")));
    QStringList copied = QDir(m_dst).entryList(QDir::Files);
    copied.sort();
    // Filtering on IMG_ drops the not-found list, which also lands in dst because
    // --export-not-found is given.
    QCOMPARE(copied.filter(QStringLiteral("IMG_")), (QStringList{"IMG_1.JPG", "IMG_2.CR2"}));
    const QStringList lists = QDir(m_dst).entryList({"not_found_*.txt"}, QDir::Files);
    QCOMPARE(lists.size(), 1);
    QFile notFound(QDir(m_dst).filePath(lists.first()));
    QVERIFY(notFound.open(QIODevice::ReadOnly));
    // The list holds only the unmatched name, one per line.
    QCOMPARE(notFound.readAll(), QByteArray("missing\n"));
    QVERIFY(m_outText.contains(QStringLiteral("Not-found list: ") + notFound.fileName()));
    QFile one(m_dst + "/IMG_1.JPG");
    QVERIFY(one.open(QIODevice::ReadOnly));
    QCOMPARE(one.readAll(), QByteArray("one"));
}

void TestFilterCli::namesOnCommandLine()
{
    write(m_src + "/IMG_0001.CR3", "a");
    write(m_src + "/IMG_0001.JPG", "b");
    write(m_src + "/IMG_00010.CR3", "c");
    QCOMPARE(run({"--source", m_src, "--dest", m_dst, "--name", "IMG_0001", "--mode", "exact", "--format", "cr3"}), 0);
    // Exact mode leaves out IMG_00010.CR3 and the cr3 format leaves out IMG_0001.JPG, so one file
    // is copied.
    QCOMPARE(QDir(m_dst).entryList(QDir::Files), QStringList{"IMG_0001.CR3"});
    QVERIFY(m_outText.contains(QStringLiteral("Not found: 0\n")));
}

void TestFilterCli::copyFailuresGiveTheirOwnStatus()
{
    write(m_src + "/a.jpg", "keep me");
    // Copying into the source folder makes the same-file copy fail, which yields SomeCopiesFailed
    // rather than 0 or BadArguments.
    QCOMPARE(run({"--source", m_src, "--dest", m_src, "--name", "a"}), int(FilterCli::SomeCopiesFailed));
    QVERIFY(m_outText.contains(QStringLiteral("Errors:    1\n")));
    // Each failed copy is named on standard error with its source path.
    QVERIFY(m_errText.contains(QStringLiteral("copy failed: ") + m_src + "/a.jpg"));
    QFile a(m_src + "/a.jpg");
    QVERIFY(a.open(QIODevice::ReadOnly));
    // The refused copy leaves the source bytes unchanged.
    QCOMPARE(a.readAll(), QByteArray("keep me"));
}

void TestFilterCli::progressOutput()
{
    // Off a terminal: one line per tenth entered, not one per report.
    QString text;
    QTextStream stream(&text);
    TerminalProgress lines(stream, false);
    // Values 0, 10, 20, 43, 67, 90 and 100 each open a new tenth, while 5, 13, 17 and 95 fall in a
    // tenth already printed, giving the seven lines checked below.
    for (int p : {0, 5, 10, 13, 13, 17, 20, 43, 67, 90, 95, 100})
        lines.report({p, 100, QStringLiteral("t%1").arg(p), QString()});
    lines.finish();
    stream.flush();
    QCOMPARE(text.count(QLatin1Char('\n')), 7);
    // The percent is right-aligned in three columns and followed by the task text.
    QVERIFY(text.startsWith(QStringLiteral("[  0%] t0\n[ 10%] t10\n")));
    QVERIFY(!text.contains(QLatin1Char('\r')));

    // On a terminal the bar redraws in place and ends with a line feed.
    QString tty;
    QTextStream ttyStream(&tty);
    TerminalProgress bar(ttyStream, true);
    bar.report({50, 100, QStringLiteral("Đang copy a.jpg (50.0%)"), QStringLiteral("a.jpg")});
    bar.finish();
    ttyStream.flush();
    // Each redraw starts with a carriage return so it overwrites the previous bar.
    QVERIFY(tty.startsWith(QLatin1Char('\r')));
    QVERIFY(tty.endsWith(QLatin1Char('\n')));
    // At width 80 the bar has 24 cells; 50% fills 12 with # and the other 12 with -.
    QCOMPARE(TerminalProgress::barLine({50, 100, QStringLiteral("x"), {}}, 80),
             QStringLiteral("[############------------]  50% x"));
    // A 200-character task at width 60 is cut so the line is 59 characters, one under the width.
    QCOMPARE(TerminalProgress::barLine({100, 100, QString(200, QLatin1Char('y')), {}}, 60).size(), 59);
}

QTEST_GUILESS_MAIN(TestFilterCli)
#include "test_filter_cli.moc"
