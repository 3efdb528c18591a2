// Width snapping, source keys, supported formats, and the variants a real render produces.
#include "media_fixtures.h"

#include "core/media/image_variant_cache.h"
#include "core/media/variant_renderer.h"
#include "core/media/velmora_image_formats.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

class TestVariantRendering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { VariantRenderer::ensureInitialised(); }

    // Requested widths round up to the next of 480, 960 and 1600 and stop at 1600; zero and one go
    // to 480.
    void snapWidth_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("snapped");
        QTest::newRow("1") << 1 << 480;
        QTest::newRow("0") << 0 << 480;
        QTest::newRow("480") << 480 << 480;
        QTest::newRow("481") << 481 << 960;
        QTest::newRow("960") << 960 << 960;
        QTest::newRow("1000") << 1000 << 1600;
        QTest::newRow("1600") << 1600 << 1600;
        QTest::newRow("5000") << 5000 << 1600;
    }
    void snapWidth()
    {
        QFETCH(int, requested);
        QFETCH(int, snapped);
        QCOMPARE(ImageVariantCache::snapWidth(requested), snapped);
    }

    // Only the extension of the last path segment counts, in any case and after either separator,
    // and it must follow a non-empty name.
    void isSupported_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("supported");
        QTest::newRow("jpg") << "/p/a.jpg" << true;
        QTest::newRow("upper JPEG") << "/p/A.JPEG" << true;
        QTest::newRow("png") << "b.png" << true;
        QTest::newRow("gif") << "/x/c.Gif" << true;
        QTest::newRow("webp") << "/x/d.webp" << true;
        QTest::newRow("backslashes") << "C:\\photos\\e.jpg" << true;
        QTest::newRow("raw") << "/p/a.cr2" << false;
        QTest::newRow("heic") << "/p/a.heic" << false;
        QTest::newRow("no extension") << "/p/jpg" << false;
        QTest::newRow("dot name only") << "/p/.jpg" << false;
        QTest::newRow("dot in folder only") << "/p.jpg/readme" << false;
        QTest::newRow("backslash folder dot") << "C:\\p.jpg\\readme" << false;
        QTest::newRow("trailing dot") << "/p/a.jpg." << false;
        QTest::newRow("empty") << "" << false;
    }
    void isSupported()
    {
        QFETCH(QString, path);
        QFETCH(bool, supported);
        QCOMPARE(VelmoraImageFormats::isSupported(path), supported);
    }

    void sourceKeyFormat()
    {
        // Reference values computed independently with 64-bit FNV-1a.
        QCOMPARE(ImageVariantCache::sourceKey("/photos/a.jpg", 1700000000123, 4096), "3f1fdc5421652423");
        // The key is 16 lowercase hex digits hashed from path, modification time and size; this
        // row uses a backslash path with a non-ASCII name.
        QCOMPARE(ImageVariantCache::sourceKey("C:\\Photos\\\u00C9.jpg", 0, 1), "98dcc60fafdbe189");
    }

    // Paths that start with a drive letter, with or without a leading slash, compare without
    // regard to case anywhere in the path, and there backslashes equal slashes; other paths keep
    // their case.
    void sourceKeyCase_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("drive letter") << "C:/Photos/A.jpg" << "c:/photos/a.JPG" << true;
        QTest::newRow("slash drive") << "/D:/X.jpg" << "/d:/x.jpg" << true;
        QTest::newRow("backslash drive") << "E:\\Shoot\\1.JPG" << "e:/shoot/1.jpg" << true;
        QTest::newRow("posix path keeps case") << "/Photos/A.jpg" << "/photos/a.jpg" << false;
        QTest::newRow("drive not at start") << "/x/C:/A.jpg" << "/x/c:/a.jpg" << false;
    }
    void sourceKeyCase()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(ImageVariantCache::sourceKey(a, 1000, 10) == ImageVariantCache::sourceKey(b, 1000, 10), same);
    }

    void sourceKeyFollowsFileChanges()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.jpg");
        writeBytes(path, "12345");
        const QDateTime base = QDateTime::fromMSecsSinceEpoch(1700000000000);
        setMtime(path, base);
        // The QFileInfo overload reads the modification time in milliseconds and the size, five
        // bytes here, giving the same key as passing them directly.
        const QString original = ImageVariantCache::sourceKey(path, QFileInfo(path));
        QCOMPARE(original, ImageVariantCache::sourceKey(path, base.toMSecsSinceEpoch(), 5));

        // A one-millisecond change already yields a new key.
        setMtime(path, base.addMSecs(1));
        const QString touched = ImageVariantCache::sourceKey(path, QFileInfo(path));
        QVERIFY(touched != original);

        // A different size with the original time gives a key unlike both earlier ones.
        writeBytes(path, "123456");
        setMtime(path, base);
        const QString resized = ImageVariantCache::sourceKey(path, QFileInfo(path));
        QVERIFY(resized != original);
        QVERIFY(resized != touched);
    }

    void variantSizes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("orientation"); // 0: none
        QTest::addColumn<QList<int>>("expectedWidths");  // for 1600, 960, 480
        QTest::addColumn<QList<int>>("expectedHeights");
        // Variants never upscale: a 300-pixel-wide source stays 300 wide at every requested width.
        QTest::newRow("narrow png") << "small.png" << 300 << 200 << 0 << QList<int>{300, 300, 300}
                                    << QList<int>{200, 200, 200};
        // Height follows the aspect ratio: 2000 × 1600 / 3000 is 1066.7, stored as 1067.
        QTest::newRow("large jpeg") << "large.jpg" << 3000 << 2000 << 0 << QList<int>{1600, 960, 480}
                                    << QList<int>{1067, 640, 320};
        QTest::newRow("portrait keeps width") << "tall.jpg" << 2000 << 3000 << 0
                                              << QList<int>{1600, 960, 480} << QList<int>{2400, 1440, 720};
        // Orientation 6 is applied before sizing, so the 1200 × 600 source counts as 600 × 1200:
        // 1600 and 960 stay 600 wide and 480 gives 480 × 960.
        QTest::newRow("exif rotated") << "rotated.jpg" << 1200 << 600 << 6 << QList<int>{600, 600, 480}
                                      << QList<int>{1200, 1200, 960};
    }
    void variantSizes()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, orientation);
        QFETCH(QList<int>, expectedWidths);
        QFETCH(QList<int>, expectedHeights);

        QTemporaryDir dir;
        const QString source = dir.filePath(name);
        if (name.endsWith(".png"))
            writePng(sampleImage(width, height), source);
        else
            writeJpeg(sampleImage(width, height), source, orientation ? std::optional(orientation) : std::nullopt);
        if (orientation)
            QVERIFY(inspect(source).hasExif);

        // No render function is set here, unlike the cache tests, so the real renderer runs.
        ImageVariantCache cache(dir.filePath("cache"), dir.filePath("old_cache"));
        const QList<int> widths{1600, 960, 480};
        for (int i = 0; i < widths.size(); ++i) {
            const std::optional<QString> file = QCoro::waitFor(cache.variant(source, widths[i]));
            QVERIFY(file);
            QCOMPARE(*file, cache.fileFor(ImageVariantCache::sourceKey(source, QFileInfo(source)), widths[i]));
            QFile f(*file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.read(3).startsWith("\xFF\xD8\xFF")); // JPEG even for a PNG source
            const ImageSize size = inspect(*file);
            QCOMPARE(size.width, expectedWidths[i]);
            QCOMPARE(size.height, expectedHeights[i]);
            // The variant has no EXIF, so the swapped dimensions come from rotated pixels alone.
            QVERIFY(!size.hasExif);
        }
        // No temporary .part file is left once the variants are written.
        QVERIFY(QDir(cache.cacheDir()).entryList({"*.part"}, QDir::Files).isEmpty());
    }

    void undecodableSourcesGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray jpeg;
        {
            QTemporaryDir dir;
            writeJpeg(sampleImage(800, 600), dir.filePath("g.jpg"));
            QFile f(dir.filePath("g.jpg"));
            f.open(QIODevice::ReadOnly);
            jpeg = f.readAll();
        }
        // The rows are a JPEG start followed by filler, half a valid JPEG, plain text, an empty
        // file and SVG text under a .jpg name.
        QTest::newRow("garbage after header") << QByteArray("\xFF\xD8\xFF\xE0").append(QByteArray(4000, 'x'));
        QTest::newRow("truncated jpeg") << jpeg.left(jpeg.size() / 2);
        QTest::newRow("text") << QByteArray("not an image at all");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("svg named jpg") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" "
                                                     "height=\"10\"><rect width=\"10\" height=\"10\"/></svg>");
    }
    void undecodableSourcesGiveNothing()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString source = dir.filePath("bad.jpg");
        writeBytes(source, bytes);
        ImageVariantCache cache(dir.filePath("cache"), dir.filePath("old_cache"));
        // Each source fails to decode, so the request yields no file and nothing is left in the
        // cache folder.
        QCOMPARE(QCoro::waitFor(cache.variant(source, 960)), std::nullopt);
        QVERIFY(QDir(cache.cacheDir()).isEmpty());
    }

    void missingOrFolderSourceGivesNothing()
    {
        QTemporaryDir dir;
        ImageVariantCache cache(dir.filePath("cache"), dir.filePath("old_cache"));
        QCOMPARE(QCoro::waitFor(cache.variant(dir.filePath("missing.jpg"), 480)), std::nullopt);
        // A folder with an image name is refused like a missing file.
        QDir(dir.path()).mkdir("folder.jpg");
        QCOMPARE(QCoro::waitFor(cache.variant(dir.filePath("folder.jpg"), 480)), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestVariantRendering)
#include "test_variant_rendering.moc"
