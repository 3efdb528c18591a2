/*
 * Qt Test cases for the photo filter's domain layer: splitting file names into stem and extension,
 * the pairwise name test and the indexed NameMatcher, the extension tables behind each FileFormat,
 * FilterConfig copying and validity, and how FilterResult formats a duration. Each foo_data() slot
 * builds a table and the matching foo() slot QFETCHes one row at a time. The indexed matcher is
 * checked two ways: against hand-written rows, and against the pairwise NameMatcher::matches over
 * random inputs, which serves as the reference.
 */
#include "features/photo_filter/domain/entities/file_formats.h"
#include "features/photo_filter/domain/entities/filter_config.h"
#include "features/photo_filter/domain/entities/filter_result.h"
#include "features/photo_filter/domain/services/file_name_parts.h"
#include "features/photo_filter/domain/services/name_matcher.h"

#include <QRandomGenerator>
#include <QTest>

using namespace velmora;

// Q_DECLARE_METATYPE lets these enums be QTest::addColumn types and be read back with QFETCH.
Q_DECLARE_METATYPE(velmora::SearchMode)
Q_DECLARE_METATYPE(velmora::FileFormat)

class TestFilterMatching : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nameParts_data();
    void nameParts();
    void pairMatching_data();
    void pairMatching();
    void matcherAgreesWithPairTest_data();
    void matcherAgreesWithPairTest();
    void matcherKeepsNameAndFileOrder();
    void formatTables();
    void formatFilter_data();
    void formatFilter();
    void configCopyAndValidity();
    void processingTimeFormatted_data();
    void processingTimeFormatted();
};

void TestFilterMatching::nameParts_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("stem");
    // The rows show the last-dot rule: only the text after the final dot is the extension, a name
    // whose only dot is at position 0 has no extension, and a trailing dot gives an empty
    // extension while still being dropped from the stem ("IMG." gives "" and "IMG").
    QTest::newRow("plain") << "IMG_0001.JPG" << "JPG" << "IMG_0001";
    QTest::newRow("dotted") << "IMG.0001.CR3" << "CR3" << "IMG.0001";
    QTest::newRow("leading dot only") << ".jpg" << "" << ".jpg";
    QTest::newRow("hidden with extension") << ".hidden.jpg" << "jpg" << ".hidden";
    QTest::newRow("no extension") << "README" << "" << "README";
    QTest::newRow("trailing dot") << "IMG." << "" << "IMG";
    QTest::newRow("apple double") << "._IMG_1.JPG" << "JPG" << "._IMG_1";
}

void TestFilterMatching::nameParts()
{
    QFETCH(QString, base);
    QFETCH(QString, extension);
    QFETCH(QString, stem);
    QCOMPARE(FileNameParts::extension(base), extension);
    QCOMPARE(FileNameParts::withoutExtension(base), stem);
    // baseName must strip the directory part, so prefixing "/a/b/" has to give back the row's name
    // unchanged, leading-dot names included.
    QCOMPARE(FileNameParts::baseName(QStringLiteral("/a/b/") + base), base);
}

void TestFilterMatching::pairMatching_data()
{
    QTest::addColumn<SearchMode>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("expected");
    const auto C = SearchMode::containsAnywhere;
    const auto S = SearchMode::startsWith;
    const auto E = SearchMode::endsWith;
    const auto X = SearchMode::exactMatch;
    // Full name (test 1) and name without its last extension (test 2), every mode.
    QTest::newRow("contains bare") << C << "0001" << "IMG_0001.JPG" << true;
    QTest::newRow("contains with ext") << C << "0001.jpg" << "IMG_0001.JPG" << true;
    QTest::newRow("contains no") << C << "0002" << "IMG_0001.JPG" << false;
    // containsAnywhere ignores digit boundaries: "IMG_1" is found inside "IMG_10".
    QTest::newRow("contains prefix of longer") << C << "IMG_1" << "IMG_10.JPG" << true;
    QTest::newRow("starts bare") << S << "img_00" << "IMG_0001.JPG" << true;
    // "IMG_0001.J" can only match the full name, because the stem "IMG_0001" is shorter than the
    // pattern.
    QTest::newRow("starts full") << S << "IMG_0001.J" << "IMG_0001.JPG" << true;
    QTest::newRow("starts no") << S << "0001" << "IMG_0001.JPG" << false;
    // The full name "IMG_0001.JPG" does not end in "0001", but the stem "IMG_0001" does, so this
    // row passes through the second test.
    QTest::newRow("ends via stem") << E << "0001" << "IMG_0001.JPG" << true;
    QTest::newRow("ends via full") << E << "0001.jpg" << "IMG_0001.JPG" << true;
    QTest::newRow("ends ext only") << E << ".JPG" << "IMG_0001.JPG" << true;
    QTest::newRow("ends no") << E << "IMG" << "IMG_0001.JPG" << false;
    QTest::newRow("exact bare") << X << "img_0001" << "IMG_0001.JPG" << true;
    QTest::newRow("exact full") << X << "IMG_0001.JPG" << "IMG_0001.JPG" << true;
    QTest::newRow("exact wrong ext") << X << "IMG_0001.CR3" << "IMG_0001.JPG" << false;
    QTest::newRow("exact partial") << X << "IMG_000" << "IMG_0001.JPG" << false;
    // Only the last extension is removed; a leading dot is not an extension.
    QTest::newRow("exact dotted stem") << X << "IMG.0001" << "IMG.0001.CR3" << true;
    QTest::newRow("exact dotted inner") << X << "IMG" << "IMG.0001.CR3" << false;
    QTest::newRow("exact leading dot") << X << ".jpg" << ".jpg" << true;
    // An empty name does not match even a file that has no extension to strip; pairMatching checks
    // this row only against the pairwise function.
    QTest::newRow("exact leading dot empty stem") << X << "" << ".jpg" << false;
    QTest::newRow("exact hidden stem") << X << ".hidden" << ".hidden.JPG" << true;
    // Nothing but case is normalised.
    QTest::newRow("accents kept") << X << "anh" << "ảnh.jpg" << false;
    QTest::newRow("unicode case") << X << "ẢNH_1" << "ảnh_1.JPG" << true;
    QTest::newRow("no trim") << X << " IMG_1" << "IMG_1.JPG" << false;
}

void TestFilterMatching::pairMatching()
{
    QFETCH(SearchMode, mode);
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(bool, expected);
    QCOMPARE(NameMatcher::matches(name, file, mode), expected);
    // The empty-name row returns here, before the indexed comparison.
    if (name.isEmpty())
        return;
    // With one name and one file, the result holds one list of matching file indices, which must
    // be empty exactly when the pair test says no.
    const auto indexed = NameMatcher(QStringList{name}, mode).match(QStringList{file});
    QCOMPARE(indexed.at(0).empty(), !expected);
}

void TestFilterMatching::matcherAgreesWithPairTest_data()
{
    QTest::addColumn<SearchMode>("mode");
    QTest::newRow("contains") << SearchMode::containsAnywhere;
    QTest::newRow("starts") << SearchMode::startsWith;
    QTest::newRow("ends") << SearchMode::endsWith;
    QTest::newRow("exact") << SearchMode::exactMatch;
}

// Random names and files over a small alphabet, so that overlaps, shared prefixes and nested
// patterns are common; the indexed matcher must agree with the pairwise test everywhere.
void TestFilterMatching::matcherAgreesWithPairTest()
{
    QFETCH(SearchMode, mode);
    // A fixed seed draws the same names and files on every run, so a failure reproduces.
    QRandomGenerator rng(42);
    // Both cases of the same letters, an accented pair, a digit, the underscore and the dot, so
    // case folding, Unicode case and extension splitting are all exercised.
    const QString alphabet = QStringLiteral("aAbB1.ảẢ_");
    const auto word = [&](int minLen, int maxLen) {
        QString s;
        // bounded(n) returns a value in [0, n), so the length is uniform over [minLen, maxLen].
        const int len = minLen + int(rng.bounded(maxLen - minLen + 1));
        for (int i = 0; i < len; ++i)
            s += alphabet[int(rng.bounded(alphabet.size()))];
        return s;
    };
    QStringList names;
    for (int i = 0; i < 120; ++i)
        names << word(1, 4);
    // The upper-cased copy folds to the same key as the first name but must still get its own
    // entry in the result.
    names << names.first().toUpper(); // duplicates differing in case
    QStringList files;
    for (int i = 0; i < 300; ++i)
        files << word(0, 8) + (rng.bounded(2) ? QStringLiteral(".jpg") : QString());

    const auto result = NameMatcher(names, mode).match(files);
    // One entry per input name, in input order, duplicates included.
    QCOMPARE(result.size(), size_t(names.size()));
    for (int n = 0; n < names.size(); ++n) {
        std::vector<int> expected;
        for (int f = 0; f < files.size(); ++f) {
            if (NameMatcher::matches(names[n], files[f], mode))
                expected.push_back(f);
        }
        // The indexed result must list file indices in ascending order, the order in which the
        // loop above builds expected.
        if (result[size_t(n)] != expected)
            QFAIL(qPrintable(QStringLiteral("name %1 (%2)").arg(n).arg(names[n])));
    }
}

void TestFilterMatching::matcherKeepsNameAndFileOrder()
{
    // Two names that differ only in case, plus one that matches nothing.
    const QStringList names{QStringLiteral("IMG_1"), QStringLiteral("img_1"), QStringLiteral("zzz")};
    const QStringList files{QStringLiteral("IMG_10.JPG"), QStringLiteral("other.JPG"), QStringLiteral("IMG_1.JPG")};
    const auto result = NameMatcher(names, SearchMode::containsAnywhere).match(files);
    // "IMG_1" is contained in both "IMG_10.JPG" and "IMG_1.JPG", so the indices come out in file
    // order, 0 then 2, and the case-differing duplicate gets an identical list.
    QCOMPARE(result[0], (std::vector<int>{0, 2}));
    QCOMPARE(result[1], (std::vector<int>{0, 2}));
    QVERIFY(result[2].empty());
}

void TestFilterMatching::formatTables()
{
    const QStringList all = FileFormats::getAllExtensions();
    // Each extension appears in lower and upper case, as the first four entries and the tiff and
    // threefr tables show.
    QCOMPARE(all.size(), 48);
    QCOMPARE(all.mid(0, 4), (QStringList{"jpg", "JPG", "jpeg", "JPEG"}));
    for (const char *ext : {"erf", "ERF", "mrw", "MRW", "3fr", "x3f"})
        QVERIFY2(all.contains(QLatin1String(ext)), ext);
    // tiff and png have their own formats but are left out of the all table.
    for (const char *ext : {"tiff", "tif", "png", "TIFF", "PNG"})
        QVERIFY2(!all.contains(QLatin1String(ext)), ext);
    QCOMPARE(FileFormats::getExtensionsByFormat(FileFormat::tiff), (QStringList{"tiff", "TIFF", "tif", "TIF"}));
    QCOMPARE(FileFormats::getExtensionsByFormat(FileFormat::threefr), (QStringList{"3fr", "3FR"}));
    QCOMPARE(FileFormats::getExtensionsByFormat(FileFormat::all), all);
    QCOMPARE(fileFormatName(FileFormat::x3f), QStringLiteral("x3f"));
    // The enum spelling "threefr" maps back to the format whose extensions are "3fr" and "3FR".
    QCOMPARE(fileFormatFromName(QStringLiteral("threefr")), FileFormat::threefr);
    // The scan also admits tiff and png so their formats find files.
    QVERIFY(FileFormats::isScanned(QStringLiteral("tif")));
    QVERIFY(FileFormats::isScanned(QStringLiteral("png")));
    QVERIFY(FileFormats::isScanned(QStringLiteral("erf")));
    QVERIFY(!FileFormats::isScanned(QStringLiteral("heic")));
}

void TestFilterMatching::formatFilter_data()
{
    QTest::addColumn<FileFormat>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("passes");
    // Acceptance uses the exact extension, so "jpeg" does not pass under the jpg format even
    // though the all table lists it.
    QTest::newRow("JPG upper passes jpg") << FileFormat::jpg << "photo.JPG" << true;
    QTest::newRow("jpeg fails jpg") << FileFormat::jpg << "photo.jpeg" << false;
    QTest::newRow("cr3 only") << FileFormat::cr3 << "IMG_0001.JPG" << false;
    QTest::newRow("tif in tiff") << FileFormat::tiff << "scan.TIF" << true;
    QTest::newRow("png") << FileFormat::png << "a.png" << true;
    QTest::newRow("all has erf") << FileFormat::all << "c.ERF" << true;
    QTest::newRow("all lacks png") << FileFormat::all << "b.png" << false;
    // "jpg" without a dot has an empty extension, and ".jpg" is a leading-dot name with none, so
    // both rows fail.
    QTest::newRow("no extension") << FileFormat::all << "jpg" << false;
    QTest::newRow("leading dot") << FileFormat::jpg << ".jpg" << false;
}

void TestFilterMatching::formatFilter()
{
    QFETCH(FileFormat, format);
    QFETCH(QString, file);
    QFETCH(bool, passes);
    // The extension is lower-cased before accepts is called, so "photo.JPG" is tested as "jpg".
    QCOMPARE(FileFormats::accepts(format, FileNameParts::extension(file).toLower()), passes);
}

void TestFilterMatching::configCopyAndValidity()
{
    // A default config selects every format and containsAnywhere, yet is not valid.
    const FilterConfig empty;
    QCOMPARE(empty.fileFormat(), FileFormat::all);
    QCOMPARE(empty.searchMode(), SearchMode::containsAnywhere);
    QVERIFY(!empty.isValid());
    const FilterConfig full = empty.copyWith(QStringLiteral("/src"), QStringLiteral("/dst"), FileFormat::nef,
                                             SearchMode::exactMatch, QStringList{QStringLiteral("a")});
    QVERIFY(full.isValid());
    // An empty name list replaces the list, unlike std::nullopt, and makes the config invalid
    // again.
    QVERIFY(!full.copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringList{}).isValid());
    // Nothing given keeps every field, including the folders.
    QCOMPARE(full.copyWith(), full);
    // Changing only the format keeps the folders, and the inequality shows that equality takes the
    // format into account.
    QCOMPARE(full.copyWith(std::nullopt, std::nullopt, FileFormat::jpg).sourceFolder(), QStringLiteral("/src"));
    QVERIFY(!(full.copyWith(std::nullopt, std::nullopt, FileFormat::jpg) == full));
}

void TestFilterMatching::processingTimeFormatted_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0s";
    // Seconds are truncated, not rounded: 42 900 ms gives 42s and 59 999 ms gives 59s.
    QTest::newRow("42s") << qint64(42'900) << "42s";
    QTest::newRow("59s") << qint64(59'999) << "59s";
    QTest::newRow("1m") << qint64(60'000) << "1m 0s";
    // Minutes are not carried into hours: 185 000 ms is 3 min 5 s, and 4 500 000 ms is 75 min 0 s.
    QTest::newRow("3m 5s") << qint64(185'000) << "3m 5s";
    QTest::newRow("75m") << qint64(4'500'000) << "75m 0s";
}

void TestFilterMatching::processingTimeFormatted()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    // failed() only carries the duration here; its empty message plays no part in the text.
    const auto r = FilterResult::failed(QString(), std::chrono::milliseconds(ms));
    QCOMPARE(r.processingTimeFormatted(), text);
}

// QTEST_GUILESS_MAIN provides a main() with a QCoreApplication; the moc include supplies the
// Q_OBJECT code for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFilterMatching)
#include "test_filter_matching.moc"
