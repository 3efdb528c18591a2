#include "app/command_line.h"

#include <QtTest>

using namespace velmora;
using Mode = AgentOptions::Mode;

class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<bool>("error");
        QTest::newRow("none") << QStringList{} << int(Mode::Gui) << QStringList{} << false;
        QTest::newRow("headless") << QStringList{"--headless"} << int(Mode::Headless) << QStringList{} << false;
        QTest::newRow("shares") << QStringList{"--headless", "--share", "/a", "--share=/b c"} << int(Mode::Headless)
                                << QStringList{"/a", "/b c"} << false;
        QTest::newRow("version wins") << QStringList{"--headless", "--version"} << int(Mode::Version) << QStringList{} << false;
        QTest::newRow("filter takes the rest") << QStringList{"filter", "--headless"} << int(Mode::Filter) << QStringList{} << false;
        QTest::newRow("share without folder") << QStringList{"--share"} << int(Mode::Gui) << QStringList{} << true;
        QTest::newRow("unknown") << QStringList{"--bogus"} << int(Mode::Gui) << QStringList{} << true;
    }
    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(int, mode);
        QFETCH(QStringList, shares);
        QFETCH(bool, error);
        const auto o = AgentOptions::parse(args);
        QCOMPARE(!o.error.isEmpty(), error);
        if (error)
            return;
        QCOMPARE(int(o.mode), mode);
        QCOMPARE(o.shareFolders, shares);
        if (o.mode == Mode::Filter)
            QCOMPARE(o.filterArguments, QStringList{"--headless"});
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
