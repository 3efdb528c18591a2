/*
 * Turns raw text into trimmed name lists. trimName strips white space and U+FEFF from both ends.
 * splitAndTrim splits content at a separator pattern and keeps only the non-empty trimmed pieces;
 * parseTextList splits at line breaks and parseRecognizedText also at commas. decodeUtf8 turns
 * file bytes into text strictly and throws on malformed input, so callers decode first and parse
 * second.
 */
#include "features/photo_filter/import/data/readers/name_list_parser.h"

#include "core/error/exceptions.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace velmora {

namespace {

// QChar::isSpace covers exactly the White_Space property (Zs, Zl, Zp, U+0009..U+000D, U+0085).
bool isTrimmed(QChar c)
{
    // U+FEFF counts as trimmable, so a byte-order mark at either end of any piece is removed along
    // with the spaces.
    return c.isSpace() || c == QChar(0xFEFF);
}

QStringList splitAndTrim(const QString &content, const QRegularExpression &separators)
{
    QStringList names;
    // Content that is only white space gives an empty list without being split.
    if (NameListParser::trimName(content).isEmpty())
        return names;
    // For example "  Ann\r\n\r\nBob ,Cy" gives ["Ann", "Bob ,Cy"] with the line-break pattern and
    // ["Ann", "Bob", "Cy"] with the comma pattern.
    const QStringList pieces = content.split(separators);
    for (const QString &piece : pieces) {
        QString name = NameListParser::trimName(piece);
        if (!name.isEmpty())
            names.append(std::move(name));
    }
    return names;
}

} // namespace

QString NameListParser::trimName(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Two indexes close in from both ends; all-space text leaves begin equal to end, so mid
    // returns an empty string.
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QStringList NameListParser::parseTextList(const QString &content)
{
    // Static so the pattern is compiled once; matching runs means "\r\n" and blank lines make no
    // extra pieces.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\r]+"));
    return splitAndTrim(content, lineBreaks);
}

QStringList NameListParser::parseRecognizedText(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[\\n\\r,]+"));
    return splitAndTrim(text, separators);
}

QString NameListParser::decodeUtf8(const QByteArray &bytes)
{
    // Stateless so that a sequence cut off at the end counts as malformed too.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // With the stateless flag, a bad byte anywhere or a truncated final sequence sets the error,
    // and nothing partial is returned.
    if (decoder.hasError())
        throw AppException(QStringLiteral("The file is not valid UTF-8 text"));
    // Only the first character is checked; any later U+FEFF stays in the text until trimName
    // removes it at a piece edge.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace velmora
