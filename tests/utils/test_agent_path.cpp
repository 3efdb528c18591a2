#include "core/utils/agent_path.h"
#include "core/utils/vietnamese_text.h"

#include <QtTest>

using namespace velmora;

namespace {
QString nfd(const QString &s) { return s.normalized(QString::NormalizationForm_D); }
const QString kNone = QStringLiteral("<none>");
}

class TestAgentPath : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void normalized_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("windows, blanks, doubled and trailing separators")
            << QStringLiteral("  C:\\Photos//Day 1\\  ") << QStringLiteral("C:/Photos/Day 1");
        QTest::newRow("drive after url slash") << "/D:/Jobs" << "D:/Jobs";
        QTest::newRow("bare drive after url slash") << "/D:" << "D:";
        QTest::newRow("not a drive: /DD:/x keeps slash") << "/DD:/x" << "/DD:/x";
        QTest::newRow("network share") << "//server//share/" << "//server/share";
        QTest::newRow("backslash network share") << "\\\\server\\share\\" << "//server/share";
        QTest::newRow("root stays") << "/" << "/";
        QTest::newRow("many slashes only") << "////" << "/";
        QTest::newRow("drive root") << "C:/" << "C:";
        QTest::newRow("relative") << "a//b/" << "a/b";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("mac path unchanged") << "/Users/An/Ảnh" << "/Users/An/Ảnh";
        QTest::newRow("dot segments untouched") << "/a/./b/../c" << "/a/./b/../c";
    }
    void normalized()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(AgentPath::normalized(input), expected);
    }

    void segmentsAndPrefix()
    {
        QCOMPARE(AgentPath::segments(QStringLiteral("//server/share")), (QStringList{"server", "share"}));
        QCOMPARE(AgentPath::segments(QStringLiteral("/")), QStringList{});
        QVERIFY(!AgentPath::startsWith({"a", "b"}, {}));
        QVERIFY(!AgentPath::startsWith({"a"}, {"a", "b"}));
        QVERIFY(AgentPath::startsWith({"a", "b"}, {"a", "b"}));
        QVERIFY(AgentPath::startsWith({"a", "b", "c"}, {"a", "b"}));
        QVERIFY(!AgentPath::startsWith({"a", "bc"}, {"a", "b"}));
    }

    void keyAndCase_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("ignoresCase");
        QTest::newRow("drive lower-cased") << "C:/Photos" << "c:/photos" << true;
        QTest::newRow("bare drive") << "C:" << "c:" << true;
        QTest::newRow("url drive") << "/C:\\Photos\\" << "c:/photos" << true;
        QTest::newRow("share lower-cased") << "//NAS/Share" << "//nas/share" << true;
        QTest::newRow("mac keeps case") << "/Users/An" << "/Users/An" << false;
        QTest::newRow("drive-like name is not a drive") << "C:x" << "C:x" << false;
    }
    void keyAndCase()
    {
        QFETCH(QString, input);
        QFETCH(QString, key);
        QFETCH(bool, ignoresCase);
        QCOMPARE(AgentPath::key(input), key);
        QCOMPARE(AgentPath::ignoresCase(AgentPath::normalized(input)), ignoresCase);
    }

    void basename_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("trailing slash") << "/a/b/" << "b";
        QTest::newRow("windows") << "C:\\Jobs\\x.jpg" << "x.jpg";
        QTest::newRow("root unchanged") << "/" << "/";
        QTest::newRow("blank unchanged") << "  " << "  ";
        QTest::newRow("drive") << "C:\\" << "C:";
    }
    void basename()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(AgentPath::basename(input), expected);
    }

    void isAbsolute_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("expected");
        QTest::newRow("unix") << "/a" << true;
        QTest::newRow("padded unix") << "  /a" << true;
        QTest::newRow("drive") << "C:\\x" << true;
        QTest::newRow("bare drive") << "c:" << true;
        QTest::newRow("share") << "\\\\nas\\x" << true;
        QTest::newRow("relative") << "a/b" << false;
        QTest::newRow("drive without slash") << "C:x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isAbsolute()
    {
        QFETCH(QString, input);
        QFETCH(bool, expected);
        QCOMPARE(AgentPath::isAbsolute(input), expected);
    }

    void hasTraversal_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("expected");
        QTest::newRow("parent") << "/a/../b" << true;
        QTest::newRow("parent at end") << "/a/.." << true;
        QTest::newRow("dot") << "/a/./b" << true;
        QTest::newRow("lone dot") << "." << true;
        QTest::newRow("backslash parent") << "C:\\a\\..\\b" << true;
        QTest::newRow("mixed separators") << "/a\\..//b" << true;
        QTest::newRow("dot after empty part") << "/a//./b" << true;
        QTest::newRow("dots inside a name") << "/a/..b/c..d/.e" << false;
        QTest::newRow("three dots") << "/a/.../b" << false;
        QTest::newRow("padded dots are a name") << "/a/ ../b" << false;
        QTest::newRow("encoded is not decoded here") << "/a/%2e%2e/b" << false;
        QTest::newRow("plain") << "/a/b" << false;
        QTest::newRow("empty") << "" << false;
    }
    void hasTraversal()
    {
        QFETCH(QString, input);
        QFETCH(bool, expected);
        QCOMPARE(AgentPath::hasTraversal(input), expected);
    }

    void isWithin_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("expected");
        QTest::newRow("child") << "/Users/an/Photos/a.jpg" << "/Users/an/Photos" << true;
        QTest::newRow("itself") << "/Users/an/Photos" << "/Users/an/Photos/" << true;
        QTest::newRow("whole segments only") << "/Users/an/Photos2" << "/Users/an/Photos" << false;
        QTest::newRow("parent of root") << "/Users/an" << "/Users/an/Photos" << false;
        QTest::newRow("folded accents") << "/Users/an/Ảnh cưới/2024" << "/Users/an/Anh cuoi" << true;
        QTest::newRow("folded accents reversed") << "/Users/an/Anh cuoi/x" << "/Users/an/Ảnh cưới" << true;
        QTest::newRow("decomposed path, composed root") << nfd("/Users/an/Ảnh cưới/x") << "/Users/an/Ảnh cưới" << true;
        QTest::newRow("composed path, decomposed root") << "/Users/an/Ảnh cưới/x" << nfd("/Users/an/Ảnh cưới") << true;
        QTest::newRow("case differs on mac (folded)") << "/users/an/photos/a" << "/Users/an/Photos" << true;
        QTest::newRow("traversal") << "/Users/an/Photos/../x" << "/Users/an" << false;
        QTest::newRow("dot segment") << "/Users/an/./x" << "/Users/an" << false;
        QTest::newRow("backslash traversal") << "C:\\Jobs\\..\\Other" << "C:\\" << false;
        QTest::newRow("root slash contains nothing") << "/a" << "/" << false;
        QTest::newRow("empty root contains nothing") << "/a" << "" << false;
        QTest::newRow("drive case-insensitive") << "c:/jobs/x.jpg" << "C:\\Jobs\\" << true;
        QTest::newRow("url drive path") << "/C:/Jobs/x.jpg" << "C:\\Jobs" << true;
        QTest::newRow("other drive") << "D:/Jobs/x" << "C:/Jobs" << false;
        QTest::newRow("network share") << "\\\\NAS\\Share\\a" << "//nas/share" << true;
        QTest::newRow("share vs local path") << "/nas/share/a" << "//nas/share" << true;
        QTest::newRow("relative root") << "Photos/a" << "Photos" << true;
    }
    void isWithin()
    {
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(bool, expected);
        QCOMPARE(AgentPath::isWithin(path, root), expected);
    }

    void findRoot_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<QString>("expected");
        QTest::newRow("deepest")
            << "/Users/an/Photos/a.jpg" << QStringList{"/Users/an", "/Users/an/Photos"} << "/Users/an/Photos";
        QTest::newRow("deepest regardless of order")
            << "/Users/an/Photos/a.jpg" << QStringList{"/Users/an/Photos", "/Users/an"} << "/Users/an/Photos";
        QTest::newRow("folded only")
            << "/users/an/photos/a.jpg" << QStringList{"/Users/an/Photos"} << "/Users/an/Photos";
        QTest::newRow("exact beats deeper folded")
            << "/Users/an/Anh/a.jpg" << QStringList{"/Users/an/Ảnh", "/Users/an"} << "/Users/an";
        QTest::newRow("tie: earlier wins")
            << "/Users/an/a.jpg" << QStringList{"/Users/an/", "/Users//an"} << "/Users/an/";
        QTest::newRow("folded tie: earlier wins")
            << "/users/an/a.jpg" << QStringList{"/Users/AN", "/USERS/an"} << "/Users/AN";
        QTest::newRow("returned as written")
            << "c:/jobs/x.jpg" << QStringList{"C:\\Jobs\\"} << "C:\\Jobs\\";
        QTest::newRow("none") << "/elsewhere/a" << QStringList{"/Users/an"} << kNone;
        QTest::newRow("traversal") << "/Users/an/../an/a" << QStringList{"/Users/an"} << kNone;
        QTest::newRow("no roots") << "/Users/an/a" << QStringList{} << kNone;
        QTest::newRow("slash root ignored") << "/a/b" << QStringList{"/", ""} << kNone;
    }
    void findRoot()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, roots);
        QFETCH(QString, expected);
        const auto found = AgentPath::findRoot(path, roots);
        QCOMPARE(found.value_or(kNone), expected);
    }

    void resolveUnder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("expected");
        QTest::newRow("case restored") << "/users/an/photos/a.jpg" << "/Users/an/Photos" << "/Users/an/Photos/a.jpg";
        QTest::newRow("root separator, trailing stripped")
            << "C:/Jobs/x/y.jpg" << "C:\\Jobs\\" << "C:\\Jobs\\x\\y.jpg";
        QTest::newRow("accents restored, rest kept")
            << "/Users/an/Anh cuoi/Ngày 1/a.jpg" << "/Users/an/Ảnh cưới" << "/Users/an/Ảnh cưới/Ngày 1/a.jpg";
        QTest::newRow("root itself returned unchanged") << "/Users/an/Photos/" << "/Users/an/Photos/" << "/Users/an/Photos/";
        QTest::newRow("trailing slashes stripped") << "/a/b/c" << "/a/b//" << "/a/b/c";
        QTest::newRow("share") << "//nas/share/x" << "\\\\NAS\\Share" << "\\\\NAS\\Share\\x";
        QTest::newRow("slash root") << "/a" << "/" << "/a";
    }
    void resolveUnder()
    {
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(QString, expected);
        QCOMPARE(AgentPath::resolveUnder(path, root), expected);
    }

    void fold_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("composed") << "Ảnh cưới" << "anh cuoi";
        QTest::newRow("decomposed") << nfd("Ảnh cưới Đà Nẵng") << "anh cuoi da nang";
        QTest::newRow("every base letter")
            << "àáảãạăằắẳẵặâầấẩẫậ èéẻẽẹêềếểễệ ìíỉĩị òóỏõọôồốổỗộơờớởỡợ ùúủũụưừứửữự ỳýỷỹỵ đ"
            << "aaaaaaaaaaaaaaaaa eeeeeeeeeee iiiii ooooooooooooooooo uuuuuuuuuuu yyyyy d";
        QTest::newRow("upper case") << "ĐỖ QUANG HUY" << "do quang huy";
        QTest::newRow("other scripts kept") << "Café 😀 ñ" << "cafe 😀 ñ";
        QTest::newRow("empty") << "" << "";
    }
    void fold()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(VietnameseText::fold(input), expected);
    }

    void containsFolded()
    {
        QVERIFY(VietnameseText::containsFolded(QStringLiteral("Tiệc cưới Hà Nội"), QStringLiteral("cuoi ha")));
        QVERIFY(VietnameseText::containsFolded(nfd(QStringLiteral("Tiệc cưới")), QStringLiteral("CƯỚI")));
        QVERIFY(VietnameseText::containsFolded(QStringLiteral("abc"), QString()));
        QVERIFY(!VietnameseText::containsFolded(QStringLiteral("Tiệc cưới"), QStringLiteral("cuoix")));
    }
};

QTEST_GUILESS_MAIN(TestAgentPath)
#include "test_agent_path.moc"
