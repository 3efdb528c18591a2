/*
 * Runs one round trip through the PreferencesStore interface for both kinds, one kept in memory
 * and one backed by an ini file. make picks the kind by name; the file kind always uses the same
 * path in the temporary folder, so roundTrip removes that file first to keep the rows apart. For
 * the file kind the values are read again through a new store on the same file, to show they were
 * written out and not only cached.
 */
#include "core/platform/memory_preferences_store.h"
#include "core/platform/settings_preferences_store.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace velmora;

// Both stores must keep values typed: a list of one empty text, an empty list and a text that
// looks like a boolean all read back as written.
class TestPreferencesStore : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<PreferencesStore> make(const QString &kind)
    {
        if (kind == QLatin1String("memory"))
            return std::make_unique<MemoryPreferencesStore>();
        return std::make_unique<SettingsPreferencesStore>(m_dir.filePath(QStringLiteral("p.ini")));
    }
private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("memory") << "memory";
        QTest::newRow("settings") << "settings";
    }
    void roundTrip()
    {
        QFETCH(QString, kind);
        QFile::remove(m_dir.filePath(QStringLiteral("p.ini")));
        auto store = make(kind);
        QVERIFY(!store->getString(QStringLiteral("main_tunnel_url")));
        store->setString(QStringLiteral("main_tunnel_url"), QStringLiteral("true"));
        QCOMPARE(*store->getString(QStringLiteral("main_tunnel_url")), QStringLiteral("true"));
        // A text stored as true stays a text: getBool gives no value for it.
        QVERIFY(!store->getBool(QStringLiteral("main_tunnel_url")));
        // A list holding one null string must come back with one element, not as an empty list.
        store->setStringList(QStringLiteral("whitelist"), {QString()});
        QCOMPARE(*store->getStringList(QStringLiteral("whitelist")), QStringList{QString()});
        store->setStringList(QStringLiteral("watch_folders"), {});
        QVERIFY(store->getStringList(QStringLiteral("watch_folders"))->isEmpty());
        // Keys containing a colon and a slash are stored and read as written.
        store->setBool(QStringLiteral("account_folders_v1:a/b"), false);
        QCOMPARE(store->getBool(QStringLiteral("account_folders_v1:a/b")), std::optional<bool>(false));
        store->remove(QStringLiteral("whitelist"));
        QVERIFY(!store->contains(QStringLiteral("whitelist")));
        if (kind == QLatin1String("settings")) {
            SettingsPreferencesStore reopened(m_dir.filePath(QStringLiteral("p.ini")));
            QCOMPARE(*reopened.getString(QStringLiteral("main_tunnel_url")), QStringLiteral("true"));
            QVERIFY(reopened.getStringList(QStringLiteral("watch_folders"))->isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "test_preferences_store.moc"
