// Pure pieces of the local server: rate limit window, request-target decoding, signature choice,
// validators and the mapping of a public image path to a file.
#include "core/media/image_variant_cache.h"
#include "features/tunnel/data/server/file_serving.h"
#include "features/tunnel/data/server/local_api_router.h"
#include "features/tunnel/data/server/rate_limiter.h"
#include "features/tunnel/data/server/uri_text.h"

#include <QTest>

using namespace velmora;
using namespace std::chrono_literals;

// Each private slot is a Qt Test case; a slot named X_data fills the table that QFETCH reads in
// slot X, which then runs once per row.
class TestLocalServerUnits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rateLimitWindow()
    {
        // The clock is the local now, read by reference in the lambda, so the test moves time by
        // assigning to it instead of sleeping.
        auto now = std::chrono::steady_clock::time_point{} + 100s;
        RateLimiter limiter(50, [&] { return now; });
        // The limit is 50 per path: all fifty grants land at the same instant, 100 s, the 51st for
        // "/a" is refused, and "/b" is still granted because counts are kept per path.
        for (int i = 0; i < 50; ++i)
            QVERIFY(limiter.tryAcquire(QStringLiteral("/a")));
        QVERIFY(!limiter.tryAcquire(QStringLiteral("/a")));
        QVERIFY(limiter.tryAcquire(QStringLiteral("/b")));
        // A refused request is not recorded, so the window frees up exactly one second later.
        now += 999ms;
        // At 100.999 s all fifty stamps from 100 s are still inside the one-second window.
        QVERIFY(!limiter.tryAcquire(QStringLiteral("/a")));
        now += 1ms;
        QVERIFY(!limiter.tryAcquire(QStringLiteral("/a"))); // stamps equal to the window start stay
        now += 1ms;
        // At 101.001 s the fifty stamps from 100 s fall before the window start and are dropped,
        // so "/a" is granted again.
        QVERIFY(limiter.tryAcquire(QStringLiteral("/a")));
    }

    void rateLimitForgetsIdlePaths()
    {
        auto now = std::chrono::steady_clock::time_point{} + 100s;
        RateLimiter limiter(50, [&] { return now; });
        // Each of the 1000 distinct paths gets one grant and is tracked on its own.
        for (int i = 0; i < 1000; ++i)
            QVERIFY(limiter.tryAcquire(QStringLiteral("/img/%1.jpg").arg(i)));
        QCOMPARE(limiter.trackedPaths(), 1000);
        // Moving just past kIdleDrop makes every earlier path idle; the next tryAcquire discards
        // them all, leaving only "/fresh".
        now += RateLimiter::kIdleDrop + 1ms;
        QVERIFY(limiter.tryAcquire(QStringLiteral("/fresh")));
        QCOMPARE(limiter.trackedPaths(), 1);
    }

    // A null expected string marks a row the decoder must reject, where decodeComponent yields an
    // empty optional.
    void decodeComponent_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QString>("decoded"); // null: undecodable
        QTest::newRow("plain") << QByteArray("/a/b.jpg") << QStringLiteral("/a/b.jpg");
        // Percent escapes decode, but '+' stays literal in a path component, unlike in the query
        // values below.
        QTest::newRow("space and plus") << QByteArray("/a%20b+c") << QStringLiteral("/a b+c");
        QTest::newRow("utf-8") << QByteArray("/%E1%BA%A2nh") << QStringLiteral("/Ảnh");
        // Encoded dots decode to a plain ".."; the decoder itself does not refuse dot segments,
        // and publicImagePath is where such paths are refused.
        QTest::newRow("encoded dots") << QByteArray("%2e%2E") << QStringLiteral("..");
        // A '%' followed by non-hex characters, a '%' with fewer than two digits after it, and
        // bytes that are not valid UTF-8 all make the whole component undecodable.
        QTest::newRow("bad escape") << QByteArray("/a%zz") << QString();
        QTest::newRow("truncated escape") << QByteArray("/a%4") << QString();
        QTest::newRow("not utf-8") << QByteArray("/a%FF") << QString();
    }

    void decodeComponent()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QString, decoded);
        const auto result = UriText::decodeComponent(encoded);
        // Comparing has_value with the null check fails both when a value comes back for a
        // rejected row and when none comes back for a valid one.
        QCOMPARE(result.has_value(), !decoded.isNull());
        if (result)
            QCOMPARE(*result, decoded);
    }

    void queryAndIntegers()
    {
        // value_or("-") makes a missing key show up as "-" instead of looking like an empty value.
        QCOMPARE(UriText::queryValue("w=480&x=1", "w").value_or("-"), QStringLiteral("480"));
        // With a repeated key the last value wins.
        QCOMPARE(UriText::queryValue("w=1&w=2", "w").value_or("-"), QStringLiteral("2"));
        // In a query '+' means a space in both the key and the value.
        QCOMPARE(UriText::queryValue("a+b=c+d", "a b").value_or("-"), QStringLiteral("c d"));
        QVERIFY(!UriText::queryValue("x=1", "w"));
        QCOMPARE(UriText::parseInt(QStringLiteral("1000")).value_or(0), 1000);
        QCOMPARE(UriText::parseInt(QStringLiteral("-5")).value_or(0), -5);
        // parseInt takes a sign and a 0x prefix, so "0x10" is 16, but rejects letters, trailing
        // text such as "px" and an empty string.
        QCOMPARE(UriText::parseInt(QStringLiteral("0x10")).value_or(0), 16);
        QVERIFY(!UriText::parseInt(QStringLiteral("abc")));
        QVERIFY(!UriText::parseInt(QStringLiteral("12px")));
        QVERIFY(!UriText::parseInt(QString()));
        // A malformed two-byte sequence makes decodeUtf8 return no value.
        QVERIFY(!UriText::decodeUtf8("\xC3\x28"));
        QCOMPARE(UriText::decodeUtf8("\xEF\xBB\xBFok")->size(), 3); // the mark stays: it is signed
    }

    // The rows fix the choice among repeated signature values: a real value beats both the
    // "{{authToken}}" placeholder and an empty value, the later of two real values wins, the
    // placeholder alone is returned as is, and an empty value before the placeholder gives an
    // empty result, as does no value at all.
    void chooseSignature_data()
    {
        QTest::addColumn<QList<QByteArray>>("values");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("absent") << QList<QByteArray>{} << QString();
        QTest::newRow("real then placeholder") << QList<QByteArray>{"sig", "{{authToken}}"} << QStringLiteral("sig");
        QTest::newRow("placeholder only") << QList<QByteArray>{"{{authToken}}"} << QStringLiteral("{{authToken}}");
        QTest::newRow("last usable wins") << QList<QByteArray>{"a", "b", ""} << QStringLiteral("b");
        QTest::newRow("empty then placeholder") << QList<QByteArray>{"", "{{authToken}}"} << QString();
    }

    void chooseSignature()
    {
        QFETCH(QList<QByteArray>, values);
        QFETCH(QString, chosen);
        QCOMPARE(LocalApiRouter::chooseSignature(values), chosen);
    }

    void matchesEtag_data()
    {
        QTest::addColumn<QByteArray>("header"); // "<absent>" for no header
        QTest::addColumn<bool>("matches");
        QTest::newRow("absent") << QByteArray("<absent>") << false;
        // The tag is matched against "\"abc-12\"": a weak W/ prefix, "*" and a comma list with
        // extra spaces all match, while a different tag or the same text without quotes does not.
        QTest::newRow("exact") << QByteArray("\"abc-12\"") << true;
        QTest::newRow("weak") << QByteArray("W/\"abc-12\"") << true;
        QTest::newRow("star") << QByteArray("*") << true;
        QTest::newRow("list") << QByteArray("\"x\" ,  W/\"abc-12\" ") << true;
        QTest::newRow("other") << QByteArray("\"abc-13\"") << false;
        QTest::newRow("unquoted") << QByteArray("abc-12") << false;
    }

    void matchesEtag()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, matches);
        const std::optional<QByteArray> value = header == "<absent>" ? std::nullopt : std::optional(header);
        QCOMPARE(FileServing::matchesEtag(value, QStringLiteral("\"abc-12\"")), matches);
    }

    void validatorsAndTypes()
    {
        // The validator is the modification time and the size, each in hexadecimal, joined by '-'
        // inside quotes, so the size 4096 appears as 1000.
        QCOMPARE(FileServing::fullSizeEtag(1700000000123, 4096), QStringLiteral("\"18bcfe5687b-1000\""));
        // A negative time keeps its sign, giving "-1-0".
        QCOMPARE(FileServing::fullSizeEtag(-1, 0), QStringLiteral("\"-1-0\""));
        // A variant tag is the source key followed by -w and the width in decimal.
        QCOMPARE(FileServing::variantEtag(QStringLiteral("0123456789abcdef"), 1600),
                 QStringLiteral("\"0123456789abcdef-w1600\""));
        // Epoch 0 checks the HTTP date layout: weekday, two-digit day, month name, 24-hour time
        // and a GMT suffix.
        QCOMPARE(FileServing::httpDate(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)),
                 QByteArray("Thu, 01 Jan 1970 00:00:00 GMT"));
        // The content type follows the file name's extension in any case, with slash or backslash
        // as separator; an extension on a folder name does not count.
        QCOMPARE(FileServing::contentTypeFor(QStringLiteral("/a/B.JPEG")), QByteArray("image/jpeg"));
        QCOMPARE(FileServing::contentTypeFor(QStringLiteral("C:\\x\\a.webp")), QByteArray("image/webp"));
        QCOMPARE(FileServing::contentTypeFor(QStringLiteral("/a/b.png")), QByteArray("image/png"));
        QCOMPARE(FileServing::contentTypeFor(QStringLiteral("/a/b.gif")), QByteArray("image/gif"));
        QCOMPARE(FileServing::contentTypeFor(QStringLiteral("/a.jpg/readme")), QByteArray("application/octet-stream"));
    }

    // Matching against the roots ignores letter case and accents, accepts raw or percent-encoded
    // UTF-8, and treats decomposed accent sequences like precomposed ones; the result uses the
    // root's own spelling followed by the rest of the request as sent.
    void publicImagePath_data()
    {
        QTest::addColumn<QByteArray>("rawPath");
        QTest::addColumn<QString>("file"); // null: refused
        const QStringList roots{QStringLiteral("/srv/Ảnh cưới"), QStringLiteral("/srv/Ảnh cưới/Day 1")};
        QTest::newRow("encoded name") << QByteArray("/srv/%E1%BA%A2nh%20c%C6%B0%E1%BB%9Bi/a.jpg")
                                      << QStringLiteral("/srv/Ảnh cưới/a.jpg");
        // Both roots contain this path and the deeper "Day 1" root is used, so the tail "x/b.PNG"
        // is appended to its spelling unchanged.
        QTest::newRow("deepest root keeps its spelling") << QByteArray("/srv/anh%20cuoi/day%201/x/b.PNG")
                                                         << QStringLiteral("/srv/Ảnh cưới/Day 1/x/b.PNG");
        QTest::newRow("decomposed accents") << QByteArray("/srv/A%CC%89nh%20cu%CC%9Bo%CC%81i/a.jpg")
                                            << QStringLiteral("/srv/Ảnh cưới/a.jpg");
        QTest::newRow("mixed case") << QByteArray("/srv/ẢNH%20CƯỚI/a.jpg") << QStringLiteral("/srv/Ảnh cưới/a.jpg");
        // Dot segments are refused however they reach the decoded path: literally,
        // percent-encoded, behind an encoded slash, between backslashes, and a single "." as well.
        QTest::newRow("dot dot") << QByteArray("/srv/Ảnh%20cưới/x/../a.jpg") << QString();
        QTest::newRow("encoded dot dot") << QByteArray("/srv/Ảnh%20cưới/x/%2e%2e/a.jpg") << QString();
        QTest::newRow("encoded slash and dots") << QByteArray("/srv/Ảnh%20cưới/x%2F%2E%2E%2Fa.jpg") << QString();
        QTest::newRow("backslash dots") << QByteArray("/srv/Ảnh%20cưới/x%5C..%5Ca.jpg") << QString();
        QTest::newRow("dot segment") << QByteArray("/srv/Ảnh%20cưới/./a.jpg") << QString();
        // Also refused: a path under no root, a non-image file, an undecodable escape, and a
        // folder whose name merely starts with a root's last segment.
        QTest::newRow("outside every root") << QByteArray("/srv/other/a.jpg") << QString();
        QTest::newRow("not an image") << QByteArray("/srv/Ảnh%20cưới/notes.txt") << QString();
        QTest::newRow("undecodable") << QByteArray("/srv/Ảnh%20cưới/%E1.jpg") << QString();
        QTest::newRow("prefix of a segment") << QByteArray("/srv/Ảnh%20cưới2/a.jpg") << QString();
    }

    void publicImagePath()
    {
        QFETCH(QByteArray, rawPath);
        QFETCH(QString, file);
        const QStringList roots{QStringLiteral("/srv/Ảnh cưới"), QStringLiteral("/srv/Ảnh cưới/Day 1")};
        // The third argument lists what may be served; "/srv" is a parent of both roots, so only
        // the request path decides these rows.
        const auto found = FileServing::publicImagePath(rawPath, roots, {QStringLiteral("/srv")});
        QCOMPARE(found.value_or(QString()), file);
    }

    void servabilityDecidesPublicPath()
    {
        const QStringList roots{QStringLiteral("/srv/Wedding Day-2024")};
        const QByteArray path("/srv/Wedding%20Day-2024/a.jpg");
        // With an empty list nothing is served and an unrelated folder does not help, while either
        // the root's own folder or the name wedding_day_2024, differing only in case and
        // punctuation, lets the same file through.
        QVERIFY(!FileServing::publicImagePath(path, roots, {}));
        QVERIFY(!FileServing::publicImagePath(path, roots, {QStringLiteral("/srv/other")}));
        QVERIFY(FileServing::publicImagePath(path, roots, {QStringLiteral("wedding_day_2024")}));
        QVERIFY(FileServing::publicImagePath(path, roots, {QStringLiteral("/srv/Wedding Day-2024")}));
    }
};

QTEST_GUILESS_MAIN(TestLocalServerUnits)
#include "test_local_server_units.moc"
