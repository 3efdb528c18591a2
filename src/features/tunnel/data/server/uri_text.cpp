/*
 * Decodes parts of a request target strictly. unescape turns "%XX" escapes into raw bytes and
 * fails on a bad escape, and decodeUtf8 rejects invalid UTF-8. decodeComponent chains the two, and
 * queryValue does the same after splitting the query on '&' and '='. parseInt reuses the hex-digit
 * test.
 */
#include "features/tunnel/data/server/uri_text.h"

#include <QList>
#include <QStringDecoder>

namespace velmora {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<QByteArray> unescape(QByteArrayView encoded, bool plusIsSpace)
{
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '%') {
            // Two characters must follow '%': in "%41" (size 3) i+2 is 2, which is below 3, so it
            // decodes to one byte, while a trailing "%4" fails the whole decode.
            if (i + 2 >= encoded.size())
                return std::nullopt;
            const int hi = hexValue(encoded[i + 1]);
            const int lo = hexValue(encoded[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            bytes.append(char(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            bytes.append(' ');
        } else {
            bytes.append(c);
        }
    }
    return bytes;
}

} // namespace

std::optional<QString> UriText::decodeUtf8(QByteArrayView bytes)
{
    // Stateless makes an incomplete sequence at the end count as an error instead of waiting for
    // more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> UriText::decodeComponent(QByteArrayView encoded)
{
    const std::optional<QByteArray> bytes = unescape(encoded, false);
    if (!bytes)
        return std::nullopt;
    return decodeUtf8(*bytes);
}

std::optional<QString> UriText::queryValue(QByteArrayView query, QByteArrayView name)
{
    std::optional<QString> found;
    // Each matching pair overwrites found, so "a=1&a=2" gives "2", and a later match with a bad
    // value turns an earlier good one back into nullopt.
    for (const QByteArrayView pair : QByteArray(query.toByteArray()).split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        const QByteArrayView rawKey = eq < 0 ? pair : pair.first(eq);
        // A pair without '=' has an empty value, so "flag" alone gives an empty string, not
        // nullopt.
        const QByteArrayView rawValue = eq < 0 ? QByteArrayView() : pair.sliced(eq + 1);
        const std::optional<QByteArray> key = unescape(rawKey, true);
        if (!key || QByteArrayView(*key) != name)
            continue;
        const std::optional<QByteArray> value = unescape(rawValue, true);
        found = value ? decodeUtf8(*value) : std::nullopt;
    }
    return found;
}

std::optional<qint64> UriText::parseInt(const QString &text)
{
    QString t = text.trimmed();
    bool negative = false;
    // Only one sign is removed, so "--5" then fails the digit check.
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    if (t.isEmpty())
        return std::nullopt;
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    for (const QChar c : t) {
        // Only ASCII digits pass; in hex mode a character above 127 is tested as 0, which is not a
        // hex digit.
        const bool ok = base == 10 ? c.isDigit() && c.unicode() < 128 : hexValue(char(c.unicode() < 128 ? c.unicode() : 0)) >= 0;
        if (!ok)
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = t.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    // For example "-0x1F" gives -31 and " +42 " gives 42.
    return negative ? -value : value;
}

} // namespace velmora
