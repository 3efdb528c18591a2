// Image import: preparing the JPEG, and the Vision request/reply against a stand-in server on
// loopback.
#include "fake_vision_server.h"

#include "core/error/exceptions.h"
#include "features/photo_filter/import/data/datasources/import_local_datasource_impl.h"
#include "features/photo_filter/import/data/ocr/vision_image_preparer.h"

#include "run_task.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <vips/vips8>

using namespace velmora;

namespace {

const QByteArray kKey = "AIzaSyTEST-key_0123456789abcdefghijklmn"; // 39 characters, like a real key

class FakePicker : public ImportFilePicker
{
public:
    QList<QUrl> picked;
    QCoro::Task<QList<QUrl>> pickFiles(FileType, QStringList, bool) override { co_return picked; }
};

QByteArray annotationReply(const QString &description)
{
    const QJsonObject annotation{{"description", description}, {"locale", "en"}};
    const QJsonObject response{{"textAnnotations", QJsonArray{annotation, QJsonObject{{"description", "x"}}}}};
    return QJsonDocument(QJsonObject{{"responses", QJsonArray{response}}}).toJson();
}

QSize jpegSize(const QByteArray &jpeg)
{
    const vips::VImage image = vips::VImage::new_from_buffer(jpeg.constData(), size_t(jpeg.size()), "");
    return {image.width(), image.height()};
}

} // namespace

class TestOcrImport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QNetworkAccessManager m_network;
    FakePicker m_picker;

    QString writeImage(const QString &name, int width, int height)
    {
        const QString path = m_dir.filePath(name);
        (vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) + 255)
            .cast(VIPS_FORMAT_UCHAR)
            .write_to_file(QFile::encodeName(path).constData());
        return path;
    }

    OCRResult recognize(const QStringList &paths, QList<std::pair<int, int>> *progress = nullptr)
    {
        ImportLocalDatasourceImpl datasource(m_picker, m_network);
        return runTask(datasource.recognizeImages(paths, [progress](int done, int total) {
            if (progress)
                progress->append({done, total});
        }));
    }

    static void useServer(const FakeVisionServer &server, const QByteArray &key = kKey)
    {
        qputenv("VELMORA_VISION_ENDPOINT", server.baseUrl() + "/");
        qputenv("VELMORA_VISION_API_KEY", key);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(VIPS_INIT("test_ocr_import") == 0);
    }

    void geometry_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("scaled");
        QTest::addColumn<QSize>("canvas");
        QTest::newRow("fits") << QSize(800, 600) << QSize(800, 600) << QSize(800, 600);
        QTest::newRow("exactly the frame") << QSize(1920, 1080) << QSize(1920, 1080) << QSize(1920, 1080);
        QTest::newRow("too wide") << QSize(3000, 1000) << QSize(1920, 640) << QSize(1920, 640);
        QTest::newRow("too high") << QSize(1000, 3000) << QSize(360, 1080) << QSize(360, 1080);
        QTest::newRow("both, landscape") << QSize(4000, 3000) << QSize(1440, 1080) << QSize(1920, 1080);
        QTest::newRow("both, panorama") << QSize(8000, 2000) << QSize(1920, 480) << QSize(1920, 1080);
    }
    void geometry()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, scaled);
        QFETCH(QSize, canvas);
        const auto g = VisionImagePreparer::geometryFor(source);
        QCOMPARE(g.scaled, scaled);
        QCOMPARE(g.canvas, canvas);
    }

    void preparedJpeg()
    {
        const QByteArray wide = VisionImagePreparer::prepareFile(writeImage("wide.png", 3000, 1000));
        QVERIFY(wide.startsWith("\xFF\xD8"));
        QCOMPARE(jpegSize(wide), QSize(1920, 640));

        // A white 4:3 photo fits the frame with black bands left and right.
        const QByteArray big = VisionImagePreparer::prepareFile(writeImage("big.png", 4000, 3000));
        const vips::VImage image = vips::VImage::new_from_buffer(big.constData(), size_t(big.size()), "");
        QCOMPARE(QSize(image.width(), image.height()), QSize(1920, 1080));
        QVERIFY(image.getpoint(20, 540)[0] < 16);
        QVERIFY(image.getpoint(960, 540)[0] > 240);
        QVERIFY(image.getpoint(1900, 540)[0] < 16);
    }

    void requestAndReply()
    {
        FakeVisionServer server;
        useServer(server);
        server.enqueue({200, annotationReply(QStringLiteral("IMG_1, IMG_2\nIMG_3\n"))});
        const QString path = writeImage("list.png", 800, 600);
        QList<std::pair<int, int>> progress;

        const OCRResult result = recognize({path}, &progress);
        QCOMPARE(result, OCRResult({"IMG_1", "IMG_2", "IMG_3"}, 1, 1, {}));
        QCOMPARE(progress, (QList<std::pair<int, int>>{{1, 1}}));

        QCOMPARE(server.requests().size(), 1);
        const auto &request = server.requests().first();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.target, "/v1/images:annotate?key=" + kKey);
        QVERIFY(request.headers.contains("content-type: application/json"));

        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(body.keys(), QStringList{"requests"});
        const QJsonArray requests = body.value("requests").toArray();
        QCOMPARE(requests.size(), 1);
        const QJsonObject one = requests.first().toObject();
        QCOMPARE(one.keys(), (QStringList{"features", "image"}));
        QCOMPARE(one.value("features").toArray(),
                 (QJsonArray{QJsonObject{{"type", "TEXT_DETECTION"}, {"maxResults", 1}}}));
        const QString content = one.value("image").toObject().value("content").toString();
        const auto decoded = QByteArray::fromBase64Encoding(content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(decoded);
        QVERIFY(content.size() % 4 == 0); // padded
        QCOMPARE(jpegSize(*decoded), QSize(800, 600));
    }

    void perImageOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("detail");
        const QString ocr = QStringLiteral("Exception: Lỗi khi đọc text (OCR): Exception: ");
        QTest::newRow("empty annotations") << 200 << QByteArray(R"({"responses":[{"textAnnotations":[]}]})")
                                           << "no_text" << QString();
        QTest::newRow("no textAnnotations") << 200 << QByteArray(R"({"responses":[{}]})") << "no_text" << QString();
        QTest::newRow("no description") << 200 << QByteArray(R"({"responses":[{"textAnnotations":[{}]}]})")
                                        << "no_text" << QString();
        QTest::newRow("separators only") << 200 << annotationReply(" ,\n ,\r\n") << "no_valid_names" << QString();
        QTest::newRow("HTTP error status") << 500 << QByteArray("boom") << "error"
                                           << ocr + "Google Vision API error: 500 - boom";
        QTest::newRow("malformed JSON") << 200 << QByteArray("{\"responses\": [") << "error"
                                        << ocr + "Google Vision API reply is not valid JSON";
        QTest::newRow("no responses member") << 200 << QByteArray("{}") << "error"
                                             << ocr + "Google Vision API reply has no responses";
        QTest::newRow("key echoed back")
            << 403 << QByteArray("bad key=" + kKey + " for /v1/images:annotate?key=" + kKey) << "error"
            << ocr + "Google Vision API error: 403 - bad key=<redacted>";
    }
    void perImageOutcome()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, reason);
        QFETCH(QString, detail);
        FakeVisionServer server;
        useServer(server);
        server.enqueue({status, reply});
        const QString path = writeImage("one.png", 64, 64);

        const OCRResult result = recognize({path});
        QCOMPARE(result.totalImages(), 1);
        QCOMPARE(result.successCount(), 0);
        QCOMPARE(result.failedImages().size(), 1);
        const OCRFailedImage &failure = result.failedImages().first();
        QCOMPARE(failure.reason(), reason);
        QCOMPARE(failure.imagePath(), path);
        QCOMPARE(failure.fileName(), QStringLiteral("one.png"));
        if (detail.isEmpty()) {
            QVERIFY(!failure.errorDetail());
        } else {
            QVERIFY2(failure.errorDetail().value_or(QString()).startsWith(detail),
                     qPrintable(failure.errorDetail().value_or("none")));
            QVERIFY(!failure.errorDetail()->contains(QString::fromLatin1(kKey)));
        }
    }

    void errorsWithoutRequest_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("imageBytes");
        QTest::addColumn<QString>("detail");
        QTest::newRow("undecodable image")
            << kKey << QByteArray("not an image at all")
            << QStringLiteral("Exception: Lỗi khi đọc text (OCR): Exception: Không thể decode ảnh");
        QTest::newRow("truncated JPEG") << kKey << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)
                                        << QStringLiteral("Exception: Lỗi khi đọc text (OCR): Exception: Không thể decode ảnh");
        QTest::newRow("no key configured") << QByteArray() << QByteArray()
                                           << QStringLiteral("Exception: Lỗi khi đọc text (OCR): Exception: ");
    }
    void errorsWithoutRequest()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, imageBytes);
        QFETCH(QString, detail);
        FakeVisionServer server;
        useServer(server, key);
        QString path = m_dir.filePath("input.jpg");
        if (imageBytes.isEmpty()) {
            path = writeImage("fine.png", 32, 32);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(imageBytes);
        }
        QList<std::pair<int, int>> progress;
        const OCRResult result = recognize({path}, &progress);
        QCOMPARE(result.failedCount(), 1);
        QCOMPARE(result.failedImages().first().reason(), OCRFailedImage::reasonError());
        const QString text = result.failedImages().first().errorDetail().value_or(QString());
        QVERIFY2(text.startsWith(detail), qPrintable(text));
        if (key.isEmpty())
            QVERIFY2(text.contains("OCR is not configured"), qPrintable(text));
        QVERIFY(server.requests().isEmpty());
        QVERIFY(progress.isEmpty());
    }

    void unreachableServer()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        qputenv("VELMORA_VISION_ENDPOINT", "http://127.0.0.1:" + QByteArray::number(port));
        qputenv("VELMORA_VISION_API_KEY", kKey);

        const OCRResult result = recognize({writeImage("net.png", 32, 32)});
        QVERIFY(result.isCompleteFailure());
        const QString text = result.failedImages().first().errorDetail().value_or(QString());
        QVERIFY2(text.startsWith("Exception: Lỗi khi đọc text (OCR): Exception: "), qPrintable(text));
        QVERIFY(!text.contains(QString::fromLatin1(kKey)));
    }

    void failureThenSuccessThroughPicker()
    {
        FakeVisionServer server;
        useServer(server);
        // Cut off mid-body: a transport failure (Qt silently retries requests that got no reply at all).
        server.enqueue({0, {}, "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"resp"});
        server.enqueue({200, annotationReply("DSC_1\nDSC_2")});
        const QString first = writeImage("a.png", 32, 32);
        const QString second = writeImage("b.png", 32, 32);
        m_picker.picked = {QUrl::fromLocalFile(first), QUrl("https://example.com/remote.png"),
                           QUrl::fromLocalFile(second)};
        ImportLocalDatasourceImpl datasource(m_picker, m_network);
        QList<std::pair<int, int>> progress;

        const OCRResult result = runTask(datasource.importFromImages(
            [&progress](int done, int total) { progress.append({done, total}); }));
        QCOMPARE(result.names(), (QStringList{"DSC_1", "DSC_2"}));
        QCOMPARE(result.totalImages(), 2);
        QCOMPARE(result.successCount(), 1);
        QCOMPARE(result.failedCount(), 1);
        QCOMPARE(result.failedImages().first().reason(), OCRFailedImage::reasonError());
        QCOMPARE(result.failedImages().first().fileName(), QStringLiteral("a.png"));
        QCOMPARE(progress, (QList<std::pair<int, int>>{{2, 2}}));
        QCOMPARE(server.requests().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestOcrImport)
#include "test_ocr_import.moc"
