#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

namespace velmora {

// CSV name lists: the first column's text cells. Fields are separated by ",", quoted with '"'
// (a doubled quote stands for one), rows end at CR LF, a lone LF or a lone CR. Unquoted fields that
// read as numbers become numbers and are skipped as names. Malformed quoting is tolerated.
class CsvNameListParser
{
public:
    // The names of a CSV file's content; falls back to a plain text list if parsing fails.
    [[nodiscard]] static QStringList parseNames(const QString &content);

    // One parsed cell: a QString, or a double for an unquoted number.
    using Row = QList<QVariant>;
    [[nodiscard]] static QList<Row> parseRows(const QString &content);

    // Whether an unquoted field reads as a number (decimal, exponent or 0x hex; surrounding
    // white space allowed).
    [[nodiscard]] static bool readsAsNumber(const QString &field);
};

} // namespace velmora
