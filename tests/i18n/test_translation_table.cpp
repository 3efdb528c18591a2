/*
 * Checks the generated translation table against fixed expectations: key counts per group and per
 * prefix, Vietnamese and English texts for every key with the same named values, the sort order
 * used for lookup, how values are formatted, a set of exact texts, and the typed accessors of each
 * language's strings classes. tableKeys lists every key in table order and feeds the counting
 * checks. The expected prefixes and the value cases come from kExpectedPrefixes and kParamCases in
 * the included headers.
 */
#include "expected_keys.h"
#include "param_cases.h"

#include "i18n/generated/all_strings.h"
#include "i18n/locale_settings.h"
#include "i18n/strings_en.h"
#include "i18n/text_template.h"
#include "i18n/translation_table.h"
#include "i18n/translations.h"

#include <QMap>
#include <QSet>
#include <QtTest>

using namespace velmora;

namespace {

// Both helpers fetch the Translations of one fixed language from LocaleSettings, so the results do
// not depend on which language is current.
const Translations &vi()
{
    return LocaleSettings::translationsFor(AppLocale::vi);
}

const Translations &en()
{
    return LocaleSettings::translationsFor(AppLocale::en);
}

// Keys are read from each entry as UTF-8, in table order.
QStringList tableKeys()
{
    QStringList keys;
    for (const TranslationEntry &e : TranslationTable::entries())
        keys << QString::fromUtf8(e.key);
    return keys;
}

} // namespace

class TestTranslationTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groupCounts_data();
    void groupCounts();
    void keysPerPrefix_data();
    void keysPerPrefix();
    void everyKeyHasBothTexts();
    void tableIsSortedForLookup();
    void unknownKeyGivesNothing_data();
    void unknownKeyGivesNothing();
    void namedValues_data();
    void namedValues();
    void valueFormatting_data();
    void valueFormatting();
    void quotedTexts_data();
    void quotedTexts();
    void formatLabelsSameInBothLanguages();
    void typedAccessors();
};

void TestTranslationTable::groupCounts_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("count");
    // The twelve group counts add up to 435, the total row, whose empty group counts every key.
    const QList<QPair<const char *, int>> groups = {
        {"photoFilter", 148}, {"liveShare", 89}, {"directShare", 82}, {"metadataEditor", 38},
        {"common", 26},       {"shell", 16},     {"agentUpdate", 13}, {"auth", 8},
        {"faceRecognition", 5}, {"comingSoon", 5}, {"galleryProof", 3}, {"driveSync", 2},
    };
    for (const auto &[group, count] : groups)
        QTest::newRow(group) << QString::fromLatin1(group) << count;
    QTest::newRow("total") << QString() << 435;
}

void TestTranslationTable::groupCounts()
{
    QFETCH(QString, group);
    QFETCH(int, count);
    int found = 0;
    for (const QString &key : tableKeys()) {
        // A key's group is the text before its first dot, so photoFilter.setup.pageTitle counts
        // for photoFilter.
        if (group.isEmpty() || key.section(u'.', 0, 0) == group)
            ++found;
    }
    QCOMPARE(found, count);
}

void TestTranslationTable::keysPerPrefix_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("names");
    for (const ExpectedPrefix &p : kExpectedPrefixes) {
        // Names are stored as one list separated by a comma and a space; its split size must equal
        // the stored count, so the list and its count cannot disagree.
        QStringList names = QString::fromLatin1(p.names).split(QStringLiteral(", "));
        QCOMPARE(names.size(), p.count);
        QTest::newRow(p.prefix) << QString::fromLatin1(p.prefix) << names;
    }
}

void TestTranslationTable::keysPerPrefix()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, names);
    QStringList actual;
    for (const QString &key : tableKeys()) {
        // Only direct children count: for the prefix photoFilter.setup. the key
        // photoFilter.setup.pageTitle gives pageTitle, while a key with another dot after the
        // prefix is skipped.
        if (key.startsWith(prefix) && !key.mid(prefix.size()).contains(u'.'))
            actual << key.mid(prefix.size());
    }
    actual.sort();
    names.sort();
    // Both lists are sorted, so the order of the expected names does not matter.
    QCOMPARE(actual, names);
}

void TestTranslationTable::everyKeyHasBothTexts()
{
    QSet<QString> seen;
    for (const TranslationEntry &e : TranslationTable::entries()) {
        const QString key = QString::fromUtf8(e.key);
        // The set stops any key listed twice, so the final size of 435 counts distinct keys.
        QVERIFY2(!seen.contains(key), qPrintable(key));
        seen.insert(key);
        // e.en must not be null, and the key must also resolve in both languages to non-empty raw
        // text.
        QVERIFY2(e.en != nullptr, qPrintable(key));
        const auto viText = vi().rawText(e.key);
        const auto enText = en().rawText(e.key);
        QVERIFY2(viText && !viText->isEmpty(), qPrintable(key));
        QVERIFY2(enText && !enText->isEmpty(), qPrintable(key));
        // Both languages take the same named values.
        QStringList viNames = TextTemplate::placeholders(*viText);
        QStringList enNames = TextTemplate::placeholders(*enText);
        // Sorting first lets the same placeholders appear in a different order in each language.
        viNames.sort();
        enNames.sort();
        QCOMPARE(viNames, enNames);
    }
    QCOMPARE(seen.size(), 435);
}

void TestTranslationTable::tableIsSortedForLookup()
{
    const auto rows = TranslationTable::entries();
    for (size_t i = 1; i < rows.size(); ++i)
        QVERIFY2(std::string_view(rows[i - 1].key) < std::string_view(rows[i].key), rows[i].key);
    for (const TranslationEntry &e : rows)
        QCOMPARE(TranslationTable::find(e.key), &e);
}

void TestTranslationTable::unknownKeyGivesNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("unknown") << QStringLiteral("photoFilter.setup.nope");
    QTest::newRow("group only") << QStringLiteral("photoFilter");
    QTest::newRow("sub-group only") << QStringLiteral("photoFilter.setup");
    // Lookup matches whole keys exactly: a group or sub-group name alone, a trailing dot or a
    // change of letter case gives no text.
    QTest::newRow("trailing dot") << QStringLiteral("common.close.");
    QTest::newRow("case differs") << QStringLiteral("common.Close");
    QTest::newRow("empty") << QString();
}

void TestTranslationTable::unknownKeyGivesNothing()
{
    QFETCH(QString, key);
    QVERIFY(!vi().lookup(key).has_value());
    QVERIFY(!en().lookup(key).has_value());
    // Passing named values does not make an unknown key resolve.
    QVERIFY(!vi().lookup(key, {{QStringLiteral("count"), 1}}).has_value());
}

void TestTranslationTable::namedValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("viText");
    QTest::addColumn<QString>("enText");
    for (const ParamCase &c : kParamCases) {
        QTest::newRow(c.key) << QString::fromLatin1(c.key) << c.values << QString::fromUtf8(c.vi)
                             << QString::fromUtf8(c.en);
    }
}

void TestTranslationTable::namedValues()
{
    QFETCH(QString, key);
    QFETCH(QVariantMap, values);
    QFETCH(QString, viText);
    QFETCH(QString, enText);
    // Each case gives the expected text in both languages for the same values.
    QCOMPARE(vi().lookup(key, values), std::optional<QString>(viText));
    QCOMPARE(en().lookup(key, values), std::optional<QString>(enText));
}

void TestTranslationTable::valueFormatting_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    // Numbers are written without digit grouping or an exponent, a whole double such as 3.0 prints
    // as 3, and text values are inserted unchanged.
    QTest::newRow("int, no grouping") << QVariant(1234567) << QStringLiteral("1234567");
    QTest::newRow("negative") << QVariant(-3) << QStringLiteral("-3");
    QTest::newRow("qint64") << QVariant(qint64(9876543210)) << QStringLiteral("9876543210");
    QTest::newRow("whole double from QML") << QVariant(3.0) << QStringLiteral("3");
    QTest::newRow("fraction") << QVariant(99.5) << QStringLiteral("99.5");
    QTest::newRow("tiny fraction, no exponent") << QVariant(0.0001) << QStringLiteral("0.0001");
    QTest::newRow("text") << QVariant(QStringLiteral("12345")) << QStringLiteral("12345");
}

void TestTranslationTable::valueFormatting()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    // In Vietnamese this key is the count followed by a space and ảnh, so the row's text plus that
    // suffix is the whole expected string.
    QCOMPARE(vi().lookup("liveShare.imageCount", {{QStringLiteral("count"), value}}), text + QStringLiteral(" ảnh"));
}

void TestTranslationTable::quotedTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("viText");
    QTest::addColumn<QString>("enText");
    QTest::newRow("language") << QStringLiteral("common.language") << QStringLiteral("Ngôn ngữ") << QStringLiteral("Language");
    // Texts are kept character for character, including a no-break space inside the text and one
    // at its end.
    QTest::newRow("no-break space") << QStringLiteral("comingSoon.body")
                                    << QStringLiteral("Màn này sẽ sẵn sàng trong bản cập nhật tới của Velmora\u00A0Agent.")
                                    << QStringLiteral("This screen will be ready in an upcoming Velmora Agent\u00A0update.");
    QTest::newRow("trailing no-break space")
        << "auth.loginNote" << QStringLiteral("App sẽ mở trình duyệt web mặc định để bạn đăng nhập tài khoản\u00A0")
        << QStringLiteral("The app will open your default web browser so you can log in to your\u00A0");
    // Line feeds inside a text are kept as real newline characters.
    QTest::newRow("line feeds") << QStringLiteral("photoFilter.importFromTxtExample")
                                << QStringLiteral("Ví dụ:\nIMG_001.jpg\nIMG_002.CR2\nDSC_1234.NEF")
                                << QStringLiteral("Example:\nIMG_001.jpg\nIMG_002.CR2\nDSC_1234.NEF");
    QTest::newRow("status") << QStringLiteral("liveShare.statusLinking") << QStringLiteral("Đang báo kết nối cho Velmora...")
                            << QStringLiteral("Letting Velmora know...");
    QTest::newRow("sort label") << QStringLiteral("liveShare.sortNameAz") << QStringLiteral("Tên A–Z") << QStringLiteral("Name A–Z");
    QTest::newRow("error prefix") << QStringLiteral("photoFilter.errorReadingFolder") << QStringLiteral("Lỗi khi đọc thư mục")
                                  << QStringLiteral("Error reading folder");
    QTest::newRow("same in both") << QStringLiteral("galleryProof.title") << QStringLiteral("Gallery Proof")
                                  << QStringLiteral("Gallery Proof");
    QTest::newRow("switch label") << QStringLiteral("shell.languageVi") << QStringLiteral("Tiếng Việt") << QStringLiteral("Tiếng Việt");
}

void TestTranslationTable::quotedTexts()
{
    QFETCH(QString, key);
    QFETCH(QString, viText);
    QFETCH(QString, enText);
    QCOMPARE(vi().lookup(key), std::optional<QString>(viText));
    QCOMPARE(en().lookup(key), std::optional<QString>(enText));
}

void TestTranslationTable::formatLabelsSameInBothLanguages()
{
    int formats = 0;
    for (const QString &key : tableKeys()) {
        if (!key.startsWith(QStringLiteral("photoFilter.formats.")))
            continue;
        ++formats;
        if (key == QStringLiteral("photoFilter.formats.all"))
            continue;
        // Format labels are the same in both languages except photoFilter.formats.all, which is
        // checked on its own below.
        QCOMPARE(en().lookup(key), vi().lookup(key));
    }
    // The count of 25 includes the all entry, since it is counted before being skipped.
    QCOMPARE(formats, 25);
    QCOMPARE(vi().lookup("photoFilter.formats.all"), QStringLiteral("Tất cả"));
    QCOMPARE(en().lookup("photoFilter.formats.all"), QStringLiteral("All"));
    QCOMPARE(vi().lookup("photoFilter.formats.threefr"), QStringLiteral("3FR (.3fr)"));
}

void TestTranslationTable::typedAccessors()
{
    QCOMPARE(vi().locale(), AppLocale::vi);
    QCOMPARE(en().locale(), AppLocale::en);
    // en() must be a StringsEn, and its groups and sub-groups the matching En classes.
    QVERIFY(dynamic_cast<const StringsEn *>(&en()));
    QCOMPARE(vi().photoFilter().setup().pageTitle(), QStringLiteral("Lọc ảnh"));
    QCOMPARE(en().photoFilter().setup().pageTitle(), QStringLiteral("Filter photos"));
    // Group objects are made once and are of the language's class.
    QCOMPARE(&en().photoFilter(), &en().photoFilter());
    QVERIFY(dynamic_cast<const StringsPhotoFilterEn *>(&en().photoFilter()));
    QVERIFY(dynamic_cast<const StringsPhotoFilterSetupEn *>(&en().photoFilter().setup()));
    // The Vietnamese group object is not of the English class.
    QVERIFY(!dynamic_cast<const StringsPhotoFilterEn *>(&vi().photoFilter()));
    QCOMPARE(en().directShare().systemLog().title(), QStringLiteral("System log"));
    // Typed accessors take their values as arguments and fill them into the text, here 2, 3 and 7.
    QCOMPARE(en().photoFilter().messages().importPartialOcr(2, 3, 7),
             QStringLiteral("Read 2 images, 3 failed.\nImported 7 file names."));
    QCOMPARE(vi().liveShare().toastAdded(QStringLiteral("Cưới"), QStringLiteral("10001")),
             QStringLiteral("Đã kết nối “Cưới” · ID 10001"));
    QCOMPARE(en().photoFilter().duplicateDesc(QStringLiteral("a.jpg")),
             QStringLiteral("File \"a.jpg\" already exists in destination. How do you want to proceed?"));
    // In Vietnamese the version is placed after a V and followed by Alpha.
    QCOMPARE(vi().common().appVersionLabel(QStringLiteral("1.0.0")), QStringLiteral("V1.0.0 Alpha"));
    // The percent sign follows the number directly, so 42 gives 42%.
    QCOMPARE(en().agentUpdate().downloading(42), QStringLiteral("Downloading the update... 42%"));
    // metadataEditor texts are reachable through the dotted lookup only.
    QCOMPARE(en().lookup("metadataEditor.successRate", {{QStringLiteral("rate"), 87.5}}),
             QStringLiteral("Success rate: 87.5%"));
}

QTEST_GUILESS_MAIN(TestTranslationTable)
#include "test_translation_table.moc"
