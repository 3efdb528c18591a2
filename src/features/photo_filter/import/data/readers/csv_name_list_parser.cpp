/*
 * Parses CSV text into rows of cells and takes the names from the first column. parseRows makes a
 * single pass over the characters, tracking whether the current field began with a quote and
 * whether it is still inside it; finishField then turns unquoted numeric fields into doubles.
 * parseNames keeps only first cells that stayed strings, trimmed and non-empty.
 */
#include "features/photo_filter/import/data/readers/csv_name_list_parser.h"

#include "features/photo_filter/import/data/readers/name_list_parser.h"

#include <QRegularExpression>

namespace velmora {

namespace {

constexpr QChar kDelimiter = u',';
constexpr QChar kQuote = u'"';

// Quoted fields always stay text; an unquoted one that matches readsAsNumber becomes a double, so
// "007" gives 7 and is later skipped as a name.
QVariant finishField(const QString &text, bool quoted)
{
    if (quoted || !CsvNameListParser::readsAsNumber(text))
        return text;
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = trimmed.toDouble(&ok);
    if (!ok) { // 0x hexadecimal
        const qsizetype x = trimmed.indexOf(u'x', 0, Qt::CaseInsensitive);
        value = double(trimmed.mid(x + 1).toULongLong(nullptr, 16));
        if (trimmed.startsWith(u'-'))
            value = -value;
    }
    return value;
}

} // namespace

bool CsvNameListParser::readsAsNumber(const QString &field)
{
    static const QRegularExpression number(QStringLiteral(
        "^\\s*(?:[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?|[+-]?0[xX][0-9a-fA-F]+)\\s*$"));
    return number.match(field).hasMatch();
}

QList<CsvNameListParser::Row> CsvNameListParser::parseRows(const QString &content)
{
    QList<Row> rows;
    Row row;
    QString field;
    bool quoted = false; // the current field began with a quote
    bool inQuotes = false; // inside the quoted part of it
    bool fieldStarted = false;

    const auto endField = [&] {
        row.append(finishField(field, quoted));
        field.clear();
        quoted = inQuotes = fieldStarted = false;
    };
    const auto endRow = [&] {
        endField();
        rows.append(std::move(row));
        row = Row();
    };

    const qsizetype n = content.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = content.at(i);
        if (inQuotes) {
            if (c == kQuote) {
                // Inside quotes a doubled quote adds one quote and skips the second, and a single
                // quote ends the quoted part, so "b""c" gives b"c.
                if (i + 1 < n && content.at(i + 1) == kQuote) {
                    field.append(kQuote);
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field.append(c);
            }
            continue;
        }
        if (c == kDelimiter) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            // CR LF counts as one row end, so Windows line endings put no empty rows in between.
            if (c == u'\r' && i + 1 < n && content.at(i + 1) == u'\n')
                ++i;
            endRow();
        } else if (c == kQuote && !fieldStarted) {
            quoted = inQuotes = fieldStarted = true;
        } else {
            // Text after a closing quote, or a stray quote, is kept as it stands.
            field.append(c);
            fieldStarted = true;
        }
    }
    // An unterminated quoted field runs to the end of the content.
    if (fieldStarted || !row.isEmpty())
        endRow();
    return rows;
}

QStringList CsvNameListParser::parseNames(const QString &content)
{
    if (NameListParser::trimName(content).isEmpty())
        return {};
    QList<Row> rows;
    try {
        rows = parseRows(content);
    } catch (const std::exception &) {
        return NameListParser::parseTextList(content);
    }
    QStringList names;
    for (const Row &row : std::as_const(rows)) {
        if (row.isEmpty() || row.first().typeId() != QMetaType::QString)
            continue;
        QString name = NameListParser::trimName(row.first().toString());
        if (!name.isEmpty())
            names.append(std::move(name));
    }
    return names;
}

} // namespace velmora
