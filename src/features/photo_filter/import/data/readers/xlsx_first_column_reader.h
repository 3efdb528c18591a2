#pragma once
#include <QByteArray>
#include <QStringList>

namespace velmora {

class ZipArchiveReader;

// Column A of the first worksheet of an .xlsx workbook, as text, row by row. Follows the package's
// relationships (workbook, first sheet, shared strings) rather than assuming part names.
class XlsxFirstColumnReader
{
public:
    // Cell texts from the top of column A down; empty cells give empty texts. An empty list when the
    // workbook has no sheet. Throws AppException on a damaged package or malformed XML.
    [[nodiscard]] static QStringList read(const QByteArray &workbookBytes);

    // Decodes the "_xHHHH_" escapes that OOXML uses for control characters.
    [[nodiscard]] static QString decodeEscapes(const QString &text);
};

} // namespace velmora
