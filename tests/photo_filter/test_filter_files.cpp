/*
 * Tests the file datasource and the parts beneath it: folder listing, chunked copying with
 * progress, same-file refusal, the CopyGate that bounds concurrent copies, the not-found list
 * export, and the platform commands it runs. init makes a new temporary folder, a recording
 * command runner, a preset folder picker and a Linux-configured FileLocalDatasourceImpl whose
 * clock always returns one moment, so export file names are predictable. Coroutine results are
 * awaited with awaitTask, and errorOf turns a thrown exception into its errorText string for
 * message checks. Several copy tests also check that the gate's active count returns to zero.
 */
#include "await_task.h"
#include "fake_command_runner.h"

#include "core/error/exceptions.h"
#include "features/photo_filter/data/datasources/copy_gate.h"
#include "features/photo_filter/data/datasources/file_copier.h"
#include "features/photo_filter/data/datasources/file_local_datasource_impl.h"
#include "features/photo_filter/data/platform/preset_folder_picker.h"
#include "features/photo_filter/data/repositories/file_repository_impl.h"
#include "i18n/i18n.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>
#include <vector>

using namespace velmora;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// Fills the file with size copies of fill; size 0 yields an empty file.
void writeFile(const QString &path, qint64 size, char fill = 'x')
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, fill));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An unreadable file reads as empty, so a missing copy fails the comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

template<typename T>
QString errorOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const std::exception &e) {
        return errorText(e);
    }
    return QString();
}

} // namespace

class TestFilterFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void listsTopLevelPhotoFiles();
    void missingFolderIsAnError();
    void copyReportsEveryChunk();
    void copyTruncatesExistingDestination();
    void copyOfEmptyFileHasNoProgress();
    void copyOntoItselfIsRefused_data();
    void copyOntoItselfIsRefused();
    void shrinkingSourceEndsTheCopy();
    void copyCreatesParentFolders();
    void gateServesWaitersInArrivalOrder();
    void concurrentCopiesAllFinish();
    void exportWritesNamedFile();
    void exportToMissingFolderFails();
    void openFolder();
    void platformCommandsAsData();
    void cleanupRunsPlatformCommands();
    void selectFolderPassesAnswerThrough();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<FakeCommandRunner> m_runner;
    std::shared_ptr<PresetFolderPicker> m_picker;
    std::unique_ptr<FileLocalDatasourceImpl> m_files;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestFilterFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_runner = std::make_shared<FakeCommandRunner>();
    m_picker = std::make_shared<PresetFolderPicker>();
    // The clock given here always returns the same moment and names the not-found list files.
    m_files = std::make_unique<FileLocalDatasourceImpl>(m_picker, m_runner, FileCommands(FileCommands::Platform::Linux),
                                                        [] { return QDateTime(QDate(2025, 1, 31), QTime(23, 59, 58)); });
}

void TestFilterFiles::listsTopLevelPhotoFiles()
{
    QDir(m_dir->path()).mkpath(QStringLiteral("sub"));
    // A directory with a photo extension, which must not be listed.
    QDir(m_dir->path()).mkpath(QStringLiteral("folder.jpg"));
    for (const char *name : {"a.tif", "b.png", "c.ERF", "d.heic", ".hidden.jpg", "._e.CR2", "noext", "sub/inner.jpg"})
        writeFile(path(QLatin1String(name)), 1);
    // A link to a photo file is listed under its own name; the dangling link below is not.
    QVERIFY(QFile::link(path("c.ERF"), path("link.nef")));
    QVERIFY(QFile::link(path("missing.jpg"), path("dangling.jpg")));

    QStringList listed = awaitTask(m_files->getImageFilesFromFolder(m_dir->path()));
    listed.sort();
    // Hidden and ._ files are kept and extensions match in any case, while heic, noext, the
    // folder, the dangling link and anything in sub are left out.
    QStringList expected{path("._e.CR2"), path(".hidden.jpg"), path("a.tif"), path("b.png"), path("c.ERF"),
                         path("link.nef")};
    expected.sort();
    QCOMPARE(listed, expected);
}

void TestFilterFiles::missingFolderIsAnError()
{
    const QString text = errorOf(m_files->getImageFilesFromFolder(path("gone")));
    // The folder error is nested inside the reading-folder error, each with its own Exception:
    // prefix.
    QCOMPARE(text, QStringLiteral("Exception: ") + translate("photoFilter.errorReadingFolder")
                       + QStringLiteral(" Exception: Thư mục không tồn tại"));
}

void TestFilterFiles::copyReportsEveryChunk()
{
    writeFile(path("a.jpg"), 2 * MiB + MiB / 2);
    QList<QPair<qint64, qint64>> ticks;
    // The out folder does not exist yet; copyFile creates it.
    QVERIFY(awaitTask(m_files->copyFile(path("a.jpg"), path("out/a.jpg"), true,
                                             [&](qint64 c, qint64 s) { ticks.append({c, s}); })));
    const qint64 size = 2 * MiB + MiB / 2;
    // 2.5 MiB in 1 MiB chunks gives three reports: 1 MiB, 2 MiB, then the 0.5 MiB rest, each with
    // the full size as the total.
    QCOMPARE(ticks, (QList<QPair<qint64, qint64>>{{MiB, size}, {2 * MiB, size}, {size, size}}));
    QCOMPARE(readAll(path("out/a.jpg")), readAll(path("a.jpg")));
    // The gate slot is given back once the copy ends.
    QCOMPARE(m_files->copyGate().activeCopies(), 0);
}

void TestFilterFiles::copyTruncatesExistingDestination()
{
    writeFile(path("small.jpg"), 10, 's');
    writeFile(path("big.jpg"), 3 * MiB, 'b');
    QVERIFY(awaitTask(m_files->copyFile(path("small.jpg"), path("big.jpg"), true, {})));
    // The larger old file is truncated, not written over in place, so only the 10 new bytes
    // remain.
    QCOMPARE(readAll(path("big.jpg")), QByteArray(10, 's'));
}

void TestFilterFiles::copyOfEmptyFileHasNoProgress()
{
    writeFile(path("empty.jpg"), 0);
    writeFile(path("dest.jpg"), 100);
    int calls = 0;
    QVERIFY(awaitTask(m_files->copyFile(path("empty.jpg"), path("dest.jpg"), true, [&](qint64, qint64) { ++calls; })));
    // A zero-byte source sends no progress but still empties the destination.
    QCOMPARE(calls, 0);
    QCOMPARE(QFileInfo(path("dest.jpg")).size(), qint64(0));
}

void TestFilterFiles::copyOntoItselfIsRefused_data()
{
    QTest::addColumn<QString>("destination");
    QTest::newRow("same path") << "a.jpg";
    QTest::newRow("path with dot segment") << "./a.jpg";
    // Symbolic and hard links reach the same file by other names, so the check must compare files,
    // not path strings.
    QTest::newRow("symbolic link") << "link.jpg";
    QTest::newRow("hard link") << "hard.jpg";
}

void TestFilterFiles::copyOntoItselfIsRefused()
{
    QFETCH(QString, destination);
    writeFile(path("a.jpg"), MiB + 7, 'q');
    QVERIFY(QFile::link(path("a.jpg"), path("link.jpg")));
    // POSIX link makes a hard link and returns 0 on success.
    QCOMPARE(::link(QFile::encodeName(path("a.jpg")).constData(), QFile::encodeName(path("hard.jpg")).constData()), 0);

    // The text begins with the copying error and the same-file reason; only the prefix is checked.
    const QString text = errorOf(m_files->copyFile(path("a.jpg"), path(destination), true, {}));
    QVERIFY2(text.startsWith(QStringLiteral("Exception: ") + translate("photoFilter.errorCopyingFile")
                             + QStringLiteral(" Exception: Source and destination are the same file")),
             qPrintable(text));
    QCOMPARE(readAll(path("a.jpg")), QByteArray(MiB + 7, 'q'));
    // Refusal also gives the gate slot back.
    QCOMPARE(m_files->copyGate().activeCopies(), 0);
}

void TestFilterFiles::shrinkingSourceEndsTheCopy()
{
    writeFile(path("grow.jpg"), 3 * MiB);
    int ticks = 0;
    bool threw = false;
    try {
        // Calls the copier directly and synchronously, without the gate.
        FileCopier::copy(path("grow.jpg"), path("copy.jpg"), [&](qint64, qint64) {
            // After the first 1 MiB chunk the source is cut to MiB + 10 bytes, below the 3 MiB it
            // had when the copy began.
            if (++ticks == 1)
                QFile::resize(path("grow.jpg"), MiB + 10);
        });
    } catch (const AppException &e) {
        threw = true;
        QVERIFY2(e.message().contains(QStringLiteral("shrank")), qPrintable(e.message()));
    }
    QVERIFY(threw);
    // The copy stops at the next read, with no further progress reported.
    QCOMPARE(ticks, 1);
}

void TestFilterFiles::copyCreatesParentFolders()
{
    writeFile(path("a.jpg"), 5);
    QVERIFY(awaitTask(m_files->copyFile(path("a.jpg"), path("x/y/z/a.jpg"), true, {})));
    QCOMPARE(readAll(path("x/y/z/a.jpg")), QByteArray(5, 'x'));
}

void TestFilterFiles::gateServesWaitersInArrivalOrder()
{
    // A gate with three slots; the three acquires below fill it.
    CopyGate gate(3);
    for (int i = 0; i < 3; ++i)
        awaitTask(gate.acquire());
    QCOMPARE(gate.activeCopies(), 3);

    QList<int> admitted;
    // Each waiter runs until it suspends in acquire, then appends its id once admitted.
    auto waiter = [](CopyGate *g, QList<int> *out, int id) -> QCoro::Task<> {
        co_await g->acquire();
        out->append(id);
    };
    auto fourth = waiter(&gate, &admitted, 4);
    auto fifth = waiter(&gate, &admitted, 5);
    // Both tasks have started and are queued, neither admitted.
    QCOMPARE(gate.waiting(), 2);
    QVERIFY(admitted.isEmpty());

    gate.release();
    // Admission resumes the waiter later, so QTRY_COMPARE spins the event loop until the id
    // appears.
    QTRY_COMPARE(admitted, QList<int>{4});
    QCOMPARE(gate.activeCopies(), 3); // the slot passed straight to the waiter
    // A newcomer queues behind the fifth even though nobody else holds a turn yet.
    auto sixth = waiter(&gate, &admitted, 6);
    gate.release();
    QTRY_COMPARE(admitted, (QList<int>{4, 5}));
    gate.release();
    QTRY_COMPARE(admitted, (QList<int>{4, 5, 6}));
    // The three slots now belong to waiters 4, 5 and 6; releasing them empties the gate.
    for (int i = 0; i < 3; ++i)
        gate.release();
    QCOMPARE(gate.activeCopies(), 0);
    QCOMPARE(gate.waiting(), 0);
}

void TestFilterFiles::concurrentCopiesAllFinish()
{
    for (int i = 0; i < 5; ++i)
        writeFile(path(QStringLiteral("s%1.jpg").arg(i)), MiB + i, char('a' + i));
    // The tasks start as they are made, so all five are in flight before any is awaited.
    std::vector<QCoro::Task<bool>> tasks;
    for (int i = 0; i < 5; ++i)
        tasks.push_back(m_files->copyFile(path(QStringLiteral("s%1.jpg").arg(i)), path(QStringLiteral("d/%1.jpg").arg(i)), true, {}));
    // At most three copies may hold the gate at once.
    QVERIFY(m_files->copyGate().activeCopies() <= 3);
    for (auto &t : tasks)
        QVERIFY(awaitTask(std::move(t)));
    // Each file has its own size and fill byte, so crossed copies would show up here.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(readAll(path(QStringLiteral("d/%1.jpg").arg(i))), QByteArray(MiB + i, char('a' + i)));
    QCOMPARE(m_files->copyGate().activeCopies(), 0);
}

void TestFilterFiles::exportWritesNamedFile()
{
    const QString written = awaitTask(m_files->exportNotFoundList({QStringLiteral("IMG_1"), QStringLiteral("ảnh 2")}, m_dir->path()));
    // The name is built from the clock's date and time down to the second.
    QCOMPARE(written, path("not_found_20250131_235958.txt"));
    // Each name is written followed by a line feed.
    QCOMPARE(readAll(written), QByteArray("IMG_1\n\xe1\xba\xa3nh 2\n"));
    // Same second: the same file is replaced.
    QCOMPARE(awaitTask(m_files->exportNotFoundList({QStringLiteral("x")}, m_dir->path())), written);
    QCOMPARE(readAll(written), QByteArray("x\n"));
    // With the real clock the name has eight digits, an underscore and six digits.
    QVERIFY(QRegularExpression(QStringLiteral("^not_found_\\d{8}_\\d{6}\\.txt$"))
                .match(FileLocalDatasourceImpl::notFoundFileName(QDateTime::currentDateTime()))
                .hasMatch());
}

void TestFilterFiles::exportToMissingFolderFails()
{
    const QString gone = path("deleted");
    // Ownership of the datasource moves into the repository; m_files is null for the rest of this
    // test.
    FileRepositoryImpl repo(std::shared_ptr<FileLocalDatasource>(m_files.release()));
    const auto answer = awaitTask(repo.exportNotFoundList({QStringLiteral("a")}, gone));
    // The repository turns the thrown error into a Left Failure instead of rethrowing it.
    QVERIFY(answer.isLeft());
    QCOMPARE(answer.left().kind(), Failure::Kind::File);
    // The open-folder error, ending with the folder path, is wrapped by the export error.
    QCOMPARE(answer.left().message(), QStringLiteral("Exception: ") + translate("photoFilter.exportError")
                                          + QStringLiteral(": Exception: ") + translate("photoFilter.errorOpeningFolder")
                                          + QStringLiteral(": ") + gone);
}

void TestFilterFiles::openFolder()
{
    // A missing folder is refused before any command is built or run.
    QVERIFY(!awaitTask(m_files->openFolder(path("missing"))));
    QVERIFY(m_runner->commands.isEmpty());

    QVERIFY(awaitTask(m_files->openFolder(m_dir->path())));
    // On Linux the folder is opened with xdg-open and the path as its only argument.
    QCOMPARE(m_runner->commands, (QList<PlatformCommand>{{QStringLiteral("xdg-open"), {m_dir->path()}}}));
    m_runner->exitCode = 3;
    // A non-zero exit from the tool makes openFolder report false.
    QVERIFY(!awaitTask(m_files->openFolder(m_dir->path())));
}

void TestFilterFiles::platformCommandsAsData()
{
    const FileCommands mac(FileCommands::Platform::MacOS);
    const auto removal = mac.attributeRemoval(QStringLiteral("/d/a.jpg"));
    // Seven removal commands per file on MacOS; the first and last differ in the attribute name.
    QCOMPARE(removal.size(), 7);
    QCOMPARE(removal.first(), (PlatformCommand{QStringLiteral("xattr"), {"-d", "com.apple.quarantine", "/d/a.jpg"}}));
    QCOMPARE(removal.last().arguments.at(1), QStringLiteral("com.apple.quarantine:LSQuarantineAgent"));
    // Clean-up clears attributes on all files in one xattr call, then runs mdutil on the folder,
    // in that order.
    QCOMPARE(mac.destinationCleanup(QStringLiteral("/d"), {"/d/a.jpg", "/d/b.jpg"}),
             (QList<PlatformCommand>{{"xattr", {"-c", "/d/a.jpg", "/d/b.jpg"}}, {"mdutil", {"-i", "off", "/d"}}}));
    QCOMPARE(mac.revealFolder(QStringLiteral("/d")), std::optional<PlatformCommand>({"open", {"/d"}}));
    // A path is never taken for an option.
    QCOMPARE(mac.revealFolder(QStringLiteral("-rf")), std::optional<PlatformCommand>({"open", {"./-rf"}}));

    const FileCommands onLinux(FileCommands::Platform::Linux);
    // Linux gets no attribute or clean-up commands.
    QVERIFY(onLinux.attributeRemoval(QStringLiteral("/d/a.jpg")).isEmpty());
    QVERIFY(onLinux.destinationCleanup(QStringLiteral("/d"), {"/d/a.jpg"}).isEmpty());
    QCOMPARE(onLinux.revealFolder(QStringLiteral("/d")), std::optional<PlatformCommand>({"xdg-open", {"/d"}}));
}

void TestFilterFiles::cleanupRunsPlatformCommands()
{
    // Shares m_runner, so its commands are recorded in the same list.
    FileLocalDatasourceImpl mac(m_picker, m_runner, FileCommands(FileCommands::Platform::MacOS));
    writeFile(path("a.jpg"), 3);
    QVERIFY(awaitTask(mac.copyFile(path("a.jpg"), path("out/a.jpg"), true, {})));
    // A copy on MacOS runs the seven attribute removals, the first one ending with the destination
    // path.
    QCOMPARE(m_runner->commands.size(), 7);
    QCOMPARE(m_runner->commands.at(0).arguments.last(), path("out/a.jpg"));
    m_runner->commands.clear();
    m_runner->exitCode = 1; // failures of the tools are ignored
    awaitTask(mac.optimizeDirectoryForFastDeletion(path("out"), {path("out/a.jpg")}));
    // Clean-up still runs both of its commands, with mdutil second.
    QCOMPARE(m_runner->commands.size(), 2);
    QCOMPARE(m_runner->commands.at(1).program, QStringLiteral("mdutil"));
}

void TestFilterFiles::selectFolderPassesAnswerThrough()
{
    // Before setAnswer the picker gives no folder.
    QCOMPARE(awaitTask(m_files->selectFolder()), std::optional<QString>());
    m_picker->setAnswer(QStringLiteral("/chosen"));
    QCOMPARE(awaitTask(m_files->selectFolder()), std::optional<QString>(QStringLiteral("/chosen")));
}

QTEST_GUILESS_MAIN(TestFilterFiles)
#include "test_filter_files.moc"
